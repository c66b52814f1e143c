// SPDX-License-Identifier: MIT
// python/docs.h -- the documentation of the module kvo, in python/docs.cpp. Each function's
// text opens with its signature in CPython's convention ("name($module, ...)\n--\n\n"), which
// inspect.signature reads and which help() shows as the definition line.
#ifndef PYTHON_DOCS_H
#define PYTHON_DOCS_H

extern const char kModuleDoc[];
extern const char kForwardDoc[];
extern const char kToolDoc[];
extern const char kFramesDoc[];
extern const char kJointsDoc[];
extern const char kInverseDoc[];
extern const char kJogDoc[];
extern const char kExplainDoc[];
extern const char kReplayDoc[];
extern const char kCoreDoc[];

#endif
