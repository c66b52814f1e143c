// SPDX-License-Identifier: MIT
#include "pose/keyseq.h"

#include "pose/options.h"
#include "pose/poseinfo.h"

#include <ctype.h>
#include <stddef.h>

int keyWord(const char **s, char name[KEY_NAME_SIZE])
{
    const char *p = *s;
    while (isspace((unsigned char)*p)) ++p;
    if (*p == '\0') return 0;
    size_t n = 0, cut = 0;
    for (; *p && !isspace((unsigned char)*p); ++p)
        if (n + 1 < KEY_NAME_SIZE)
            name[n++] = *p;
        else
            cut = 1;
    name[n] = '\0';
    if (cut) name[n - 1] = name[n - 2] = name[n - 3] = '.';   // no key name is that long
    *s = p;
    return 1;
}

int keysCheck(Args *a, const char *keys)
{
    char name[KEY_NAME_SIZE], q[QUOTED_SIZE];
    PoseKey key;
    for (int n = 1; keyWord(&keys, name); ++n)
        if (!poseKeyNamed(&key, name))
            return argsFail(
                a, "--keys: unknown key name %s (key %d); see kvo_pose --help for the names",
                argQuoted(q, name), n);
    return 0;
}
