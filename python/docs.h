// SPDX-License-Identifier: MIT
// python/docs.h -- the documentation of the module kvo, in python/docs.cpp. A function's text is
// what follows its signature lines, which python/signature.h makes from the function's parameters
// (CPython's "name($module, ...)\n--\n\n", which inspect.signature reads, then the call as
// help() shows it); the module's text goes around the functions' summary lines, made there too.
#ifndef PYTHON_DOCS_H
#define PYTHON_DOCS_H

extern const char kModuleDoc[];
extern const char kModuleDocEnd[];
extern const char kForwardSummary[];
extern const char kManipulabilitySummary[];
extern const char kWorkspaceSummary[];
extern const char kToolSummary[];
extern const char kFramesSummary[];
extern const char kJointsSummary[];
extern const char kSingularSummary[];
extern const char kInverseSummary[];
extern const char kReachableSummary[];
extern const char kJogSummary[];
extern const char kInverseAllSummary[];
extern const char kExplainSummary[];
extern const char kReplaySummary[];
extern const char kPictureSummary[];
extern const char kMovieSummary[];
extern const char kViewSummary[];
extern const char kForwardDoc[];
extern const char kManipulabilityDoc[];
extern const char kWorkspaceDoc[];
extern const char kToolDoc[];
extern const char kFramesDoc[];
extern const char kJointsDoc[];
extern const char kSingularDoc[];
extern const char kInverseDoc[];
extern const char kReachableDoc[];
extern const char kJogDoc[];
extern const char kInverseAllDoc[];
extern const char kExplainDoc[];
extern const char kReplayDoc[];
extern const char kPictureDoc[];
extern const char kMovieDoc[];
extern const char kViewDoc[];
extern const char kCoreDoc[];
extern const char kFillDoc[];

#endif
