// SPDX-License-Identifier: MIT
// pose/trace.h -- --trace's records: one per key, CSV (exact numbers, a header line first) or
// JSON Lines.
#ifndef POSE_TRACE_H
#define POSE_TRACE_H

#include "viewer/viewer.h"

#include <stdio.h>

#include <atomic>

// Where the records go (out null: no trace), CSV or JSON Lines. frame, unless null, is called with
// user after every frame that follows a key, the record's moment (kvo_shot draws it). stop, unless
// null, is a flag another thread may set: the replay then ends before its next key.
struct Trace {
    FILE *out;
    int json;
    void (*frame)(void *user, const Viewer *v);
    void *user;
    const std::atomic<bool> *stop = nullptr;
};

// The CSV header line, with its line end.
extern const char traceHeader[];

// The record for key n (1-based), named name, after the frame the viewer drew for v.
void traceRecord(const Trace *t, int n, const char *name, const Viewer *v);

#endif
