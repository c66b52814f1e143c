// SPDX-License-Identifier: MIT
// The animated GIF of shot/encode.h on giflib.
#include "shot/encode.h"

#include <gif_lib.h>

#include <algorithm>
#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <vector>

namespace {

enum { PALETTE = 256, EXACT_MAX = 160, EXACT_MIN_PIXELS = 8, COLOURS = 1 << 24 };

unsigned packed(const unsigned char *p)
{
    return (unsigned)p[0] << 16 | (unsigned)p[1] << 8 | p[2];
}

}   // namespace

struct ShotGif {
    GifFileType *file;
    ShotWrite write;
    void *user;
    int w, h, delayCs;
    long frames;
    long long bytes;
    GifColorType palette[PALETTE];
    std::vector<unsigned> exact;             // packed colours kept exactly, sorted
    std::vector<unsigned char> exactIndex;   // their palette entries, in the same order
    // Every 24-bit colour's entry once it has been met (known, one bit a colour): the exact
    // ones, else the nearest. Zero pages until touched (calloc), so only the colours met cost.
    unsigned char *entry;
    unsigned char *known;
    std::vector<unsigned char> index, previous;   // this frame's entries and the last one's
    std::vector<unsigned char> lastRgb;           // the last frame as drawn
    double squares;
    int maxError;
    long long exactPixels, pixels;
};

namespace {

int writeOut(GifFileType *file, const GifByteType *data, int n)
{
    ShotGif *g = (ShotGif *)file->UserData;
    if (g->write(g->user, data, (size_t)n)) return 0;
    g->bytes += n;
    return n;
}

int failed(char *msg, size_t size, const char *what, int error)
{
    const char *why = GifErrorString(error);
    snprintf(msg, size, "the GIF could not be written: %s (%s)", what, why ? why : "write error");
    return -1;
}

// The palette entry for one pixel: its own colour when kept, else the nearest.
unsigned char entryOf(ShotGif *g, const unsigned char *p)
{
    const unsigned c = packed(p);
    if (g->known[c >> 3] & (1u << (c & 7))) return g->entry[c];
    unsigned char e = 0;
    auto it = std::lower_bound(g->exact.begin(), g->exact.end(), c);
    if (it != g->exact.end() && *it == c) {
        e = g->exactIndex[it - g->exact.begin()];
    } else {
        long best = -1;
        for (int k = 0; k < PALETTE; ++k) {
            const long dr = g->palette[k].Red - p[0], dg = g->palette[k].Green - p[1],
                       db = g->palette[k].Blue - p[2];
            const long d = dr * dr + dg * dg + db * db;
            if (best < 0 || d < best) best = d, e = (unsigned char)k;
        }
    }
    g->entry[c] = e;
    g->known[c >> 3] |= (unsigned char)(1u << (c & 7));
    return e;
}

// The first frame's palette: its most frequent colours exactly, the rest from the quantizer.
void makePalette(ShotGif *g, const unsigned char *rgb)
{
    const size_t n = (size_t)g->w * g->h;
    std::vector<unsigned> colours(n);
    for (size_t i = 0; i < n; ++i) colours[i] = packed(rgb + 3 * i);
    std::sort(colours.begin(), colours.end());
    std::vector<std::pair<size_t, unsigned>> counts;   // pixels, colour
    for (size_t i = 0; i < n;) {
        size_t j = i;
        while (j < n && colours[j] == colours[i]) ++j;
        counts.push_back({j - i, colours[i]});
        i = j;
    }
    std::sort(counts.begin(), counts.end(), [](const auto &a, const auto &b) {
        return a.first != b.first ? a.first > b.first : a.second < b.second;
    });
    size_t kept = 0;
    while (kept < counts.size() && kept < EXACT_MAX && counts[kept].first >= EXACT_MIN_PIXELS)
        ++kept;
    if (counts.size() <= PALETTE) kept = counts.size();   // every colour fits
    int k = 0;
    std::vector<std::pair<unsigned, unsigned char>> exact;
    for (size_t i = 0; i < kept; ++i, ++k) {
        const unsigned c = counts[i].second;
        g->palette[k] = GifColorType{(GifByteType)(c >> 16), (GifByteType)(c >> 8), (GifByteType)c};
        exact.push_back({c, (unsigned char)k});
    }
    // The other colours' pixels alone shape the rest of the palette, through the quantizer.
    const int left = PALETTE - k;
    if (left > 0 && kept < counts.size()) {
        std::vector<unsigned> keptColours;
        for (auto &e : exact) keptColours.push_back(e.first);
        std::sort(keptColours.begin(), keptColours.end());
        std::vector<GifByteType> r, gr, b;
        for (size_t i = 0; i < n; ++i)
            if (!std::binary_search(keptColours.begin(), keptColours.end(), packed(rgb + 3 * i)))
                r.push_back(rgb[3 * i]), gr.push_back(rgb[3 * i + 1]), b.push_back(rgb[3 * i + 2]);
        std::vector<GifByteType> out(r.size());
        std::vector<GifColorType> map(PALETTE);
        int mapSize = left;
        if (GifQuantizeBuffer((unsigned)r.size(), 1, &mapSize, r.data(), gr.data(), b.data(),
                              out.data(), map.data()) == GIF_OK)
            for (int i = 0; i < mapSize && k < PALETTE; ++i) g->palette[k++] = map[i];
    }
    for (; k < PALETTE; ++k) g->palette[k] = GifColorType{0, 0, 0};
    std::sort(exact.begin(), exact.end());
    for (auto &e : exact) g->exact.push_back(e.first), g->exactIndex.push_back(e.second);
}

}   // namespace

ShotGif *gifBegin(int w, int h, int delayCs, ShotWrite write, void *user, char *msg, size_t size)
{
    ShotGif *g = new ShotGif();
    g->write = write;
    g->user = user;
    g->w = w;
    g->h = h;
    g->delayCs = delayCs;
    g->entry = (unsigned char *)calloc(COLOURS, 1);
    g->known = (unsigned char *)calloc(COLOURS / 8, 1);
    g->index.resize((size_t)w * h);
    g->previous.resize((size_t)w * h);
    g->lastRgb.resize((size_t)w * h * 3);
    if (!g->entry || !g->known) {
        snprintf(msg, size, "the GIF could not be written: out of memory");
        free(g->entry);
        free(g->known);
        delete g;
        return nullptr;
    }
    int error = 0;
    g->file = EGifOpen(g, writeOut, &error);
    if (!g->file) {
        failed(msg, size, "giflib", error);
        free(g->entry);
        free(g->known);
        delete g;
        return nullptr;
    }
    EGifSetGifVersion(g->file, true);
    return g;
}

int gifFrame(ShotGif *g, const unsigned char *rgb, char *msg, size_t size)
{
    const int w = g->w, h = g->h;
    GifFileType *f = g->file;
    if (g->frames == 0) {
        makePalette(g, rgb);
        ColorMapObject *map = GifMakeMapObject(PALETTE, g->palette);
        if (!map || EGifPutScreenDesc(f, w, h, 8, 0, map) == GIF_ERROR) {
            GifFreeMapObject(map);
            return failed(msg, size, "the screen", f->Error);
        }
        GifFreeMapObject(map);
        // Loop for ever (the application extension browsers read).
        static const GifByteType loop[] = {1, 0, 0};
        if (EGifPutExtensionLeader(f, APPLICATION_EXT_FUNC_CODE) == GIF_ERROR ||
            EGifPutExtensionBlock(f, 11, "NETSCAPE2.0") == GIF_ERROR ||
            EGifPutExtensionBlock(f, 3, loop) == GIF_ERROR ||
            EGifPutExtensionTrailer(f) == GIF_ERROR)
            return failed(msg, size, "the loop", f->Error);
    }
    // The frame in palette entries, with its error: rows drawn as in the last frame keep their
    // entries, the others are mapped.
    const size_t row = (size_t)w * 3;
    int y0 = h, y1 = -1;
    for (int y = 0; y < h; ++y) {
        const unsigned char *p = rgb + row * y;
        unsigned char *e = &g->index[(size_t)y * w];
        if (g->frames > 0 && memcmp(p, &g->lastRgb[row * y], row) == 0) {
            memcpy(e, &g->previous[(size_t)y * w], w);
            continue;
        }
        for (int x = 0; x < w; ++x, p += 3) {
            const unsigned char k = entryOf(g, p);
            e[x] = k;
            const int dr = p[0] - g->palette[k].Red, dg = p[1] - g->palette[k].Green,
                      db = p[2] - g->palette[k].Blue;
            g->squares += (double)(dr * dr + dg * dg + db * db);
            const int m = std::max({abs(dr), abs(dg), abs(db)});
            g->maxError = std::max(g->maxError, m);
            g->exactPixels += m == 0;
        }
        g->pixels += w;
        if (g->frames == 0 || memcmp(e, &g->previous[(size_t)y * w], w) != 0)
            y0 = std::min(y0, y), y1 = y;
    }
    memcpy(g->lastRgb.data(), rgb, row * h);
    // The rectangle that changed (the whole first frame; one pixel when nothing did).
    int x0 = 0, x1 = w - 1;
    if (g->frames == 0) {
        y0 = 0, y1 = h - 1;
    } else if (y1 < 0) {
        x0 = x1 = y0 = y1 = 0;
    } else {
        x0 = w, x1 = -1;
        for (int y = y0; y <= y1; ++y) {
            const unsigned char *a = &g->index[(size_t)y * w], *b = &g->previous[(size_t)y * w];
            int l = 0, r = w - 1;
            while (l < w && a[l] == b[l]) ++l;
            if (l == w) continue;
            while (a[r] == b[r]) --r;
            x0 = std::min(x0, l), x1 = std::max(x1, r);
        }
    }
    GraphicsControlBlock gcb = {DISPOSE_DO_NOT, false, g->delayCs, NO_TRANSPARENT_COLOR};
    GifByteType ext[4];
    EGifGCBToExtension(&gcb, ext);
    if (EGifPutExtension(f, GRAPHICS_EXT_FUNC_CODE, 4, ext) == GIF_ERROR ||
        EGifPutImageDesc(f, x0, y0, x1 - x0 + 1, y1 - y0 + 1, false, nullptr) == GIF_ERROR)
        return failed(msg, size, "a frame", f->Error);
    for (int y = y0; y <= y1; ++y)
        if (EGifPutLine(f, &g->index[(size_t)y * w + x0], x1 - x0 + 1) == GIF_ERROR)
            return failed(msg, size, "a frame", f->Error);
    g->index.swap(g->previous);
    ++g->frames;
    return 0;
}

int gifEnd(ShotGif *g, GifStats *stats, char *msg, size_t size)
{
    int error = 0;
    const int closed = EGifCloseFile(g->file, &error);
    int status = 0;
    if (closed == GIF_ERROR) status = failed(msg, size, "its end", error);
    if (stats) {
        stats->frames = g->frames;
        stats->bytes = g->bytes;
        stats->rmsError = g->pixels ? sqrt(g->squares / (3.0 * (double)g->pixels)) : 0;
        stats->maxError = g->maxError;
        stats->exactPixels = g->exactPixels;
        stats->pixels = g->pixels;
    }
    free(g->entry);
    free(g->known);
    delete g;
    return status;
}
