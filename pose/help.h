// SPDX-License-Identifier: MIT
// pose/help.h -- kvo_pose's --help (the usage, the options from their table, the key names, the
// exit statuses) and --version. help2man makes the manual page from these two texts.
#ifndef POSE_HELP_H
#define POSE_HELP_H

#include <stdio.h>

void helpWrite(FILE *out);
void versionWrite(FILE *out);

#endif
