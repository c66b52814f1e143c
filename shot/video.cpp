// SPDX-License-Identifier: MIT
// The movie encodings of shot/video.h: GIF by shot/gif.cpp, MP4 (H.264) and WebM (VP9) through
// FFmpeg's libavcodec, libavformat and libswscale, animated WebP through libwebp's
// WebPAnimEncoder.
#include "shot/video.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/opt.h>
#include <libswscale/swscale.h>
}
#include <webp/encode.h>
#include <webp/mux.h>

#include <dlfcn.h>
#include <limits.h>
#include <stdint.h>
#include <stdio.h>
#include <string.h>
#include <strings.h>
#include <mutex>
#include <vector>

namespace {

struct FormatRow {
    const char *extension, *name, *codec;
};
// By KvoShotFormat.
const FormatRow formats[] = {
    {"gif", "GIF", "GIF"},
    {"mp4", "MP4", "H.264"},
    {"webm", "WebM", "VP9"},
    {"webp", "WebP", "WebP"},
};
const int formatCount = (int)(sizeof formats / sizeof *formats);

// FFmpeg's libraries, loaded by the first MP4 or WebM: linked, their dependencies (some forty
// codec libraries) would cost every kvo_shot run and every import of the picture library about
// 30 ms before its first picture. The sonames are the ones of the headers built with.
// The functions of FFmpeg's libraries this file calls, by library.
#define FF_FUNCTIONS(F)                                                                            \
    F(avutil, av_dict_free)                                                                        \
    F(avutil, av_dict_set)                                                                         \
    F(avutil, av_frame_alloc)                                                                      \
    F(avutil, av_frame_free)                                                                       \
    F(avutil, av_frame_get_buffer)                                                                 \
    F(avutil, av_frame_make_writable)                                                              \
    F(avutil, av_free)                                                                             \
    F(avutil, av_freep)                                                                            \
    F(avutil, av_log_set_level)                                                                    \
    F(avutil, av_malloc)                                                                           \
    F(avutil, av_reduce)                                                                           \
    F(avutil, av_strerror)                                                                         \
    F(avcodec, avcodec_find_encoder)                                                               \
    F(avcodec, avcodec_find_encoder_by_name)                                                       \
    F(avcodec, avcodec_alloc_context3)                                                             \
    F(avcodec, avcodec_open2)                                                                      \
    F(avcodec, avcodec_free_context)                                                               \
    F(avcodec, avcodec_parameters_from_context)                                                    \
    F(avcodec, avcodec_receive_packet)                                                             \
    F(avcodec, avcodec_send_frame)                                                                 \
    F(avcodec, av_packet_alloc)                                                                    \
    F(avcodec, av_packet_free)                                                                     \
    F(avcodec, av_packet_rescale_ts)                                                               \
    F(avformat, avformat_alloc_output_context2)                                                    \
    F(avformat, avformat_free_context)                                                             \
    F(avformat, avformat_new_stream)                                                               \
    F(avformat, avformat_write_header)                                                             \
    F(avformat, av_interleaved_write_frame)                                                        \
    F(avformat, av_write_trailer)                                                                  \
    F(avformat, avio_alloc_context)                                                                \
    F(avformat, avio_context_free)                                                                 \
    F(avformat, avio_flush)                                                                        \
    F(swscale, sws_freeContext)                                                                    \
    F(swscale, sws_getCoefficients)                                                                \
    F(swscale, sws_getContext)                                                                     \
    F(swscale, sws_scale)                                                                          \
    F(swscale, sws_setColorspaceDetails)

enum FfLibrary { avutil, avcodec, avformat, swscale, FF_LIBRARIES };
const char *const ffSonames[FF_LIBRARIES] = {
    "libavutil.so." AV_STRINGIFY(LIBAVUTIL_VERSION_MAJOR),
    "libavcodec.so." AV_STRINGIFY(LIBAVCODEC_VERSION_MAJOR),
    "libavformat.so." AV_STRINGIFY(LIBAVFORMAT_VERSION_MAJOR),
    "libswscale.so." AV_STRINGIFY(LIBSWSCALE_VERSION_MAJOR),
};

struct Ff {
#define FF_POINTER(lib, f) decltype(&::f) f;
    FF_FUNCTIONS(FF_POINTER)
#undef FF_POINTER
};
Ff ff;
bool ffLoaded;   // every pointer of ff set
std::once_flag ffTried;
char ffError[400];   // why they could not be loaded, once tried; empty when they were

void ffLoad()
{
    void *libs[FF_LIBRARIES];
    for (int k = 0; k < FF_LIBRARIES; ++k) {
        if (!(libs[k] = dlopen(ffSonames[k], RTLD_NOW | RTLD_LOCAL))) {
            const char *why = dlerror();
            snprintf(ffError, sizeof ffError, "%s", why ? why : ffSonames[k]);
            return;
        }
    }
#define FF_LOOKUP(lib, f)                                                                          \
    if (!(ff.f = (decltype(ff.f))dlsym(libs[lib], #f))) {                                          \
        snprintf(ffError, sizeof ffError, "%s has no %s", ffSonames[lib], #f);                     \
        return;                                                                                    \
    }
    FF_FUNCTIONS(FF_LOOKUP)
#undef FF_LOOKUP
    ffLoaded = true;
}

// 0 once FFmpeg's libraries are there, or -1 with the reason and the packages that bring them.
int ffReady(const char *format, char *msg, size_t size)
{
    std::call_once(ffTried, ffLoad);
    if (!ffError[0]) return 0;
    snprintf(msg, size,
             "%s movies need FFmpeg's libraries (Debian packages libavcodec%d libavformat%d "
             "libswscale%d): %s",
             format, LIBAVCODEC_VERSION_MAJOR, LIBAVFORMAT_VERSION_MAJOR, LIBSWSCALE_VERSION_MAJOR,
             ffError);
    return -1;
}

// The movie bytes of a video stream, kept whole until the muxer has written its index (MP4's
// moov, WebM's cues and duration go back to the start): a file that seeks, in memory.
struct Buffer {
    std::vector<unsigned char> bytes;
    size_t at;
};

int bufferWrite(void *user, uint8_t *data, int n)
{
    Buffer *b = (Buffer *)user;
    if (b->at + n > b->bytes.size()) b->bytes.resize(b->at + n);
    memcpy(b->bytes.data() + b->at, data, n);
    b->at += n;
    return n;
}

int64_t bufferSeek(void *user, int64_t offset, int whence)
{
    Buffer *b = (Buffer *)user;
    int64_t to;
    switch (whence & ~AVSEEK_FORCE) {
    case AVSEEK_SIZE:
        return (int64_t)b->bytes.size();
    case SEEK_SET:
        to = offset;
        break;
    case SEEK_CUR:
        to = (int64_t)b->at + offset;
        break;
    case SEEK_END:
        to = (int64_t)b->bytes.size() + offset;
        break;
    default:
        return -1;
    }
    if (to < 0) return -1;
    b->at = (size_t)to;
    return to;
}

// One of FFmpeg's results as a reason.
int avFailed(char *msg, size_t size, const char *format, const char *what, int error)
{
    char why[AV_ERROR_MAX_STRING_SIZE] = "";
    ff.av_strerror(error, why, sizeof why);
    snprintf(msg, size, "the %s could not be written: %s (%s)", format, what, why);
    return -1;
}

}   // namespace

struct ShotVideo {
    int format;
    int w, h, delayMs;
    ShotWrite write;
    void *user;
    long frames;
    long long bytes;
    ShotGif *gif;
    // MP4 and WebM.
    AVFormatContext *mux;
    AVCodecContext *codec;
    AVStream *stream;
    AVFrame *yuv;
    AVPacket *packet;
    SwsContext *toYuv;
    Buffer file;
    // WebP.
    WebPAnimEncoder *anim;
    WebPConfig config;
    WebPPicture picture;
    long long ms;   // the next frame's time from the start
};

namespace {

// The encoder's packets into the muxer, until it wants more frames (or, after a null frame, has
// none left). 0, or -1 with the reason.
int drain(ShotVideo *v, const AVFrame *frame, char *msg, size_t size)
{
    const char *name = formats[v->format].name;
    int e = ff.avcodec_send_frame(v->codec, frame);
    if (e < 0) return avFailed(msg, size, name, "the encoder took no frame", e);
    for (;;) {
        e = ff.avcodec_receive_packet(v->codec, v->packet);
        if (e == AVERROR(EAGAIN) || e == AVERROR_EOF) return 0;
        if (e < 0) return avFailed(msg, size, name, "the encoder failed", e);
        ff.av_packet_rescale_ts(v->packet, v->codec->time_base, v->stream->time_base);
        v->packet->stream_index = v->stream->index;
        e = ff.av_interleaved_write_frame(v->mux, v->packet);   // takes the packet's data
        if (e < 0) return avFailed(msg, size, name, "the muxer failed", e);
    }
}

void avFree(ShotVideo *v)
{
    if (!ffLoaded) return;   // then nothing of theirs was made
    if (v->mux) {
        if (v->mux->pb) {
            ff.av_freep(&v->mux->pb->buffer);
            ff.avio_context_free(&v->mux->pb);
        }
        ff.avformat_free_context(v->mux);
    }
    ff.avcodec_free_context(&v->codec);
    ff.av_frame_free(&v->yuv);
    ff.av_packet_free(&v->packet);
    ff.sws_freeContext(v->toYuv);
}

// The encoder and the muxer of an MP4 or a WebM. 0, or -1 with the reason.
int avBegin(ShotVideo *v, char *msg, size_t size)
{
    const FormatRow &f = formats[v->format];
    if (ffReady(f.name, msg, size)) return -1;
    // 4:2:0, which every player takes: the colour planes are half the size each way.
    if (v->w % 2 || v->h % 2) {
        snprintf(msg, size,
                 "an %s movie needs an even width and height (its colours are kept at half "
                 "the size each way): %dx%d",
                 f.name, v->w, v->h);
        return -1;
    }
    // The libraries' own lines on standard error are not this program's: their failures come
    // back as results.
    ff.av_log_set_level(AV_LOG_QUIET);
    const int h264 = v->format == KVO_SHOT_MP4;
    const AVCodec *encoder = ff.avcodec_find_encoder_by_name(h264 ? "libx264" : "libvpx-vp9");
    if (!encoder) encoder = ff.avcodec_find_encoder(h264 ? AV_CODEC_ID_H264 : AV_CODEC_ID_VP9);
    if (!encoder) {
        snprintf(msg, size,
                 "this build's FFmpeg libraries have no %s encoder for %s movies (Debian's "
                 "libavcodec59 has one)",
                 f.codec, f.name);
        return -1;
    }
    int e = ff.avformat_alloc_output_context2(&v->mux, nullptr, f.extension, nullptr);
    if (e < 0) return avFailed(msg, size, f.name, "no muxer", e);
    // The same frames give the same bytes: no random segment id, no date, no library version.
    v->mux->flags |= AVFMT_FLAG_BITEXACT;
    v->codec = ff.avcodec_alloc_context3(encoder);
    v->yuv = ff.av_frame_alloc();
    v->packet = ff.av_packet_alloc();
    v->stream = ff.avformat_new_stream(v->mux, nullptr);
    enum { IO_BUFFER = 1 << 16 };
    unsigned char *io = (unsigned char *)ff.av_malloc(IO_BUFFER);
    if (io)
        v->mux->pb =
            ff.avio_alloc_context(io, IO_BUFFER, 1, &v->file, nullptr, bufferWrite, bufferSeek);
    if (!io || !v->codec || !v->yuv || !v->packet || !v->stream || !v->mux->pb) {
        if (io && !v->mux->pb) ff.av_free(io);
        snprintf(msg, size, "the %s could not be written: no memory", f.name);
        return -1;
    }
    AVCodecContext *c = v->codec;
    c->width = v->w;
    c->height = v->h;
    c->pix_fmt = AV_PIX_FMT_YUV420P;
    // One tick a frame: a constant rate of 1000 / delayMs frames a second.
    ff.av_reduce(&c->time_base.num, &c->time_base.den, v->delayMs, 1000, INT_MAX);
    c->framerate = av_inv_q(c->time_base);
    v->stream->time_base = c->time_base;
    v->stream->avg_frame_rate = c->framerate;
    // BT.709 colours in the video range, said in the stream, so that players turn them back
    // into the frame's RGB by the same matrix.
    c->colorspace = AVCOL_SPC_BT709;
    c->color_primaries = AVCOL_PRI_BT709;
    c->color_trc = AVCOL_TRC_BT709;
    c->color_range = AVCOL_RANGE_MPEG;
    if (v->mux->oformat->flags & AVFMT_GLOBALHEADER) c->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    c->flags |= AV_CODEC_FLAG_BITEXACT;
    AVDictionary *options = nullptr;
    if (h264) {
        // The frames are flat colours and sharp text: "animation" keeps the edges.
        ff.av_dict_set(&options, "preset", "fast", 0);
        ff.av_dict_set(&options, "tune", "animation", 0);
        ff.av_dict_set(&options, "crf", "18", 0);
    } else {
        ff.av_dict_set(&options, "deadline", "realtime", 0);
        ff.av_dict_set(&options, "cpu-used", "8", 0);
        ff.av_dict_set(&options, "row-mt", "1", 0);
        ff.av_dict_set(&options, "crf", "24", 0);
        ff.av_dict_set(&options, "b", "0", 0);
    }
    e = ff.avcodec_open2(c, encoder, &options);
    ff.av_dict_free(&options);
    if (e < 0) return avFailed(msg, size, f.name, "the encoder could not be opened", e);
    e = ff.avcodec_parameters_from_context(v->stream->codecpar, c);
    if (e >= 0) e = ff.avformat_write_header(v->mux, nullptr);
    if (e < 0) return avFailed(msg, size, f.name, "the header", e);
    v->yuv->format = c->pix_fmt;
    v->yuv->width = v->w;
    v->yuv->height = v->h;
    e = ff.av_frame_get_buffer(v->yuv, 0);
    if (e < 0) return avFailed(msg, size, f.name, "no frame", e);
    v->toYuv = ff.sws_getContext(v->w, v->h, AV_PIX_FMT_RGB24, v->w, v->h, AV_PIX_FMT_YUV420P,
                                 SWS_BICUBIC | SWS_ACCURATE_RND | SWS_FULL_CHR_H_INP, nullptr,
                                 nullptr, nullptr);
    if (!v->toYuv) {
        snprintf(msg, size, "the %s could not be written: no colour conversion", f.name);
        return -1;
    }
    const int *rgb = ff.sws_getCoefficients(SWS_CS_DEFAULT);
    ff.sws_setColorspaceDetails(v->toYuv, rgb, 1, ff.sws_getCoefficients(SWS_CS_ITU709), 0, 0,
                                1 << 16, 1 << 16);
    return 0;
}

int avFrame(ShotVideo *v, const unsigned char *rgb, char *msg, size_t size)
{
    const int e = ff.av_frame_make_writable(v->yuv);
    if (e < 0) return avFailed(msg, size, formats[v->format].name, "no frame", e);
    const uint8_t *planes[1] = {rgb};
    const int strides[1] = {3 * v->w};
    ff.sws_scale(v->toYuv, planes, strides, 0, v->h, v->yuv->data, v->yuv->linesize);
    v->yuv->pts = v->frames;
    return drain(v, v->yuv, msg, size);
}

int avEnd(ShotVideo *v, char *msg, size_t size)
{
    const char *name = formats[v->format].name;
    if (drain(v, nullptr, msg, size)) return -1;
    const int e = ff.av_write_trailer(v->mux);
    if (e < 0) return avFailed(msg, size, name, "the index", e);
    ff.avio_flush(v->mux->pb);
    const std::vector<unsigned char> &bytes = v->file.bytes;
    if (v->write(v->user, bytes.data(), bytes.size())) {
        snprintf(msg, size, "the %s could not be written", name);
        return -1;
    }
    v->bytes = (long long)bytes.size();
    return 0;
}

int webpFailed(char *msg, size_t size, const char *what)
{
    snprintf(msg, size, "the WebP could not be written: %s", what);
    return -1;
}

int webpBegin(ShotVideo *v, char *msg, size_t size)
{
    WebPAnimEncoderOptions options;
    if (!WebPAnimEncoderOptionsInit(&options) || !WebPConfigInit(&v->config) ||
        !WebPPictureInit(&v->picture))
        return webpFailed(msg, size, "libwebp is not the version this program was built with");
    options.anim_params.loop_count = 0;   // for ever, as the GIF
    // Lossless: every frame's pixels exactly as drawn. Effort 0 at method 0, the fastest; the
    // frames are flat colours, which the lossless coder keeps small at any effort.
    v->config.lossless = 1;
    v->config.method = 0;
    v->config.quality = 0;
    v->anim = WebPAnimEncoderNew(v->w, v->h, &options);
    v->picture.use_argb = 1;
    v->picture.width = v->w;
    v->picture.height = v->h;
    if (!v->anim || !WebPPictureAlloc(&v->picture)) return webpFailed(msg, size, "no memory");
    return 0;
}

int webpFrame(ShotVideo *v, const unsigned char *rgb, char *msg, size_t size)
{
    if (v->ms > INT_MAX - v->delayMs)
        return webpFailed(msg, size, "an animation lasts at most 2^31 milliseconds");
    if (!WebPPictureImportRGB(&v->picture, rgb, 3 * v->w) ||
        !WebPAnimEncoderAdd(v->anim, &v->picture, (int)v->ms, &v->config))
        return webpFailed(msg, size, WebPAnimEncoderGetError(v->anim));
    v->ms += v->delayMs;
    return 0;
}

int webpEnd(ShotVideo *v, char *msg, size_t size)
{
    WebPData data;
    WebPDataInit(&data);
    // The last frame's end: its time, as the others'.
    if (!WebPAnimEncoderAdd(v->anim, nullptr, (int)v->ms, nullptr) ||
        !WebPAnimEncoderAssemble(v->anim, &data))
        return webpFailed(msg, size, WebPAnimEncoderGetError(v->anim));
    const int written = v->write(v->user, data.bytes, data.size);
    v->bytes = (long long)data.size;
    WebPDataClear(&data);
    return written ? webpFailed(msg, size, "write error") : 0;
}

void webpFree(ShotVideo *v)
{
    WebPAnimEncoderDelete(v->anim);
    WebPPictureFree(&v->picture);
}

}   // namespace

int videoFormatOf(const char *path, char *msg, size_t size)
{
    const char *slash = strrchr(path, '/');
    const char *name = slash ? slash + 1 : path;
    const char *dot = strrchr(name, '.');
    for (int k = 0; dot && k < formatCount; ++k)
        if (strcasecmp(dot + 1, formats[k].extension) == 0) return k;
    const char known[] = ".gif, .mp4 (H.264), .webm (VP9) or .webp";
    if (dot)
        snprintf(msg, size, "%s: a movie's format is its file's extension: %s, not %s", path, known,
                 dot);
    else
        snprintf(msg, size,
                 "%s: a movie's format is its file's extension: %s, and this name has none", path,
                 known);
    return -1;
}

const char *videoFormatName(int format)
{
    return format >= 0 && format < formatCount ? formats[format].name : "?";
}

ShotVideo *videoBegin(int format, int w, int h, int delayMs, ShotWrite write, void *user, char *msg,
                      size_t size)
{
    if (format < 0 || format >= formatCount) {
        snprintf(msg, size, "no movie format %d", format);
        return nullptr;
    }
    ShotVideo *v = new ShotVideo();
    v->format = format;
    v->w = w, v->h = h;
    // A frame of a video lasts at least a millisecond; a GIF's delay 0 is its own.
    v->delayMs = format == KVO_SHOT_GIF || delayMs > 0 ? delayMs : 1;
    v->write = write, v->user = user;
    int begun = 0;
    if (format == KVO_SHOT_GIF) {
        v->gif = gifBegin(w, h, (delayMs + 5) / 10, write, user, msg, size);
        begun = v->gif ? 0 : -1;
    } else if (format == KVO_SHOT_WEBP) {
        begun = webpBegin(v, msg, size);
    } else {
        begun = avBegin(v, msg, size);
    }
    if (begun) {
        videoEnd(v, nullptr, nullptr, 0);
        return nullptr;
    }
    return v;
}

int videoFrame(ShotVideo *v, const unsigned char *rgb, char *msg, size_t size)
{
    const int done = v->format == KVO_SHOT_GIF    ? gifFrame(v->gif, rgb, msg, size)
                     : v->format == KVO_SHOT_WEBP ? webpFrame(v, rgb, msg, size)
                                                  : avFrame(v, rgb, msg, size);
    if (done == 0) ++v->frames;
    return done;
}

int videoEnd(ShotVideo *v, GifStats *stats, char *msg, size_t size)
{
    char ignored[8];
    const int report = msg != nullptr;   // null: a failure ends it, its reason already given
    if (!report) msg = ignored, size = sizeof ignored;
    int ended = 0;
    if (v->format == KVO_SHOT_GIF) {
        ended = v->gif ? gifEnd(v->gif, stats, report ? msg : nullptr, report ? size : 0) : 0;
    } else {
        if (report)
            ended = v->format == KVO_SHOT_WEBP ? webpEnd(v, msg, size) : avEnd(v, msg, size);
        if (stats) *stats = GifStats{v->frames, v->bytes, 0, 0, 0, 0};
    }
    if (v->format == KVO_SHOT_WEBP) webpFree(v);
    if (v->format == KVO_SHOT_MP4 || v->format == KVO_SHOT_WEBM) avFree(v);
    delete v;
    return ended;
}
