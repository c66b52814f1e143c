// SPDX-License-Identifier: MIT
// The link to a state, #keys=...&from=...&dql=...&why=1&draw=..., read into kvo_pose's options
// by kvo_pose's rules: its key names and key sequence, its numbers and the viewer's dQl floor; why,
// the panel "Pourquoi ?" shown; draw, the drawings over the arm. Every parameter and every key is
// checked before the viewer changes.
#include "web/page/page.h"

#include <string.h>

namespace {

// %XX and the rest of a link's value, in place; 0, or -1 for a bad escape or a zero byte.
int unescape(char *s)
{
    char *out = s;
    for (const char *p = s; *p; ++p) {
        if (*p != '%') {
            *out++ = *p;
            continue;
        }
        unsigned v = 0;
        for (int i = 1; i <= 2; ++i) {
            const char c = p[i];
            const int d = c >= '0' && c <= '9'   ? c - '0'
                          : c >= 'a' && c <= 'f' ? c - 'a' + 10
                          : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                                 : -1;
            if (d < 0) return -1;
            v = v * 16 + (unsigned)d;
        }
        if (v == 0) return -1;
        *out++ = (char)v;
        p += 2;
    }
    *out = '\0';
    return 0;
}

// One number of the link by kvo_pose's rule; what names it in a refusal.
int numberOf(double *x, const char *s, const char *what)
{
    char q[QUOTED_SIZE];
    const int read = numberRead(x, s);
    if (read == NUMBER_OK) return 0;
    return messageSay(read == NUMBER_INFINITE ? MESSAGE_NOT_FINITE : MESSAGE_NOT_A_NUMBER, what,
                      messageQuoted(q, s));
}

// from=A1,...,A6[,A7]
int readFrom(char *s, PoseStart *o)
{
    int n = 0;
    for (char *p = s;; ++n) {
        char *comma = strchr(p, ',');
        if (comma) *comma = '\0';
        if (n == AXE_COUNT) return messageSay(MESSAGE_FROM_TOO_MANY);
        char what[32];
        snprintf(what, sizeof what, "from, valeur %d", n + 1);
        if (numberOf(&o->from[n], p, what)) return -1;
        if (!comma) break;
        p = comma + 1;
    }
    if (++n < 6) return messageSay(MESSAGE_FROM_TOO_FEW, n, n > 1 ? "s" : "");
    o->fromCount = n;
    return 0;
}

int readDql(const char *s, PoseStart *o)
{
    if (numberOf(&o->dQl, s, "dql")) return -1;
    char q[QUOTED_SIZE];
    if (!(o->dQl >= DQL_FLOOR)) return messageSay(MESSAGE_DQL_BELOW_FLOOR, messageQuoted(q, s));
    o->dqlGiven = 1;
    return 0;
}

// Every word of keys checked, with the presses counted, before any is applied.
int checkKeys(const char *keys)
{
    KeysFault f;
    char q[QUOTED_SIZE];
    switch (keysFault(&f, keys, PRESS_MAX)) {
    case KEY_RUN_OK:
        return 0;
    case KEY_RUN_UNKNOWN:
        return messageSay(MESSAGE_UNKNOWN_KEY, messageQuoted(q, f.run.word), f.at);
    case KEY_RUN_BAD_COUNT:
        return messageSay(MESSAGE_BAD_COUNT, messageQuoted(q, f.run.word), KEY_REPEAT_MAX, f.at);
    default:
        return messageSay(MESSAGE_TOO_MANY_KEYS, PRESS_MAX);
    }
}

}   // namespace

int linkRead(char *link, PoseStart *o, int *why, AnnotateOptions *draw)
{
    enum { PARAMETERS = 5 };
    char *values[PARAMETERS] = {nullptr, nullptr, nullptr, nullptr, nullptr};   // as names
    static const char *const names[PARAMETERS] = {"keys", "from", "dql", "why", "draw"};
    char q[QUOTED_SIZE];
    for (char *p = link; *p;) {
        char *amp = strchr(p, '&'), *next = amp ? amp + 1 : p + strlen(p);
        if (amp) *amp = '\0';
        if (*p != '\0') {   // an empty parameter, as a trailing & leaves, is nothing
            char *eq = strchr(p, '=');
            if (!eq) return messageSay(MESSAGE_NOT_NAME_VALUE, messageQuoted(q, p));
            *eq = '\0';
            int k = 0;
            while (k < PARAMETERS && strcmp(p, names[k]) != 0) ++k;
            if (k == PARAMETERS) return messageSay(MESSAGE_UNKNOWN_PARAMETER, messageQuoted(q, p));
            if (values[k]) return messageSay(MESSAGE_GIVEN_TWICE, names[k]);
            if (unescape(eq + 1)) return messageSay(MESSAGE_BAD_ESCAPE, names[k]);
            values[k] = eq + 1;
        }
        p = next;
    }
    o->keys = values[0] ? values[0] : "";
    if (values[1] && readFrom(values[1], o)) return -1;
    if (values[2] && readDql(values[2], o)) return -1;
    const char *w = values[3] ? values[3] : "0";
    if (strcmp(w, "0") != 0 && strcmp(w, "1") != 0)
        return messageSay(MESSAGE_NOT_SWITCH, "why", messageQuoted(q, w));
    *why = w[0] == '1';
    if (values[4] && drawRead(values[4], draw)) return -1;
    return checkKeys(o->keys);
}
