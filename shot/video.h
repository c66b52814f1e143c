// SPDX-License-Identifier: MIT
// shot/video.h -- a movie's frames in the encoding its file's extension names: an animated GIF
// (shot/encode.h), an MP4 of H.264 or a WebM of VP9 (FFmpeg's libavcodec and libavformat), an
// animated WebP (libwebp). Every encoding writes through the caller's ShotWrite, so a file and
// memory take the same bytes.
#ifndef SHOT_VIDEO_H
#define SHOT_VIDEO_H

#include "shot/capi.h"
#include "shot/encode.h"

#include <stddef.h>

// The encoding of a file's extension (case ignored), or -1 with the reason: a name without an
// extension, or one of none of these.
int videoFormatOf(const char *path, char *msg, size_t size);
// The extension's name and the encoding's, for the messages ("MP4", "H.264").
const char *videoFormatName(int format);

struct ShotVideo;
// w x h frames of delayMs each, looping where the encoding loops (GIF, WebP). Null with the reason
// when the encoding cannot take that size (4:2:0 video: even sizes) or this build has no encoder
// for it.
ShotVideo *videoBegin(int format, int w, int h, int delayMs, ShotWrite write, void *user, char *msg,
                      size_t size);
int videoFrame(ShotVideo *v, const unsigned char *rgb, char *msg, size_t size);
// Ends the stream and frees v (also after a failure). stats, unless null, receives the GIF's
// figures (an other encoding: its frames and bytes only).
int videoEnd(ShotVideo *v, GifStats *stats, char *msg, size_t size);

#endif
