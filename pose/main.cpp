// SPDX-License-Identifier: MIT
// pose/main.cpp -- kvo_pose: the command line runs in poseMain (pose/cli.h); the status it returns
// is the program's, unless standard output cannot be closed.
#include "pose/cli.h"

#include <errno.h>
#include <stdio.h>
#include <string.h>

int main(int argc, char **argv)
{
    int status = poseMain(argc, argv, stdin, stdout, stderr);   // stdin for --keys -
    // poseMain has flushed; closing can still fail (a closed descriptor, a deferred write error).
    // A refused command line keeps its status 2: there was nothing to write.
    if (fclose(stdout) != 0 && status == 0) {
        fprintf(stderr, "kvo_pose: standard output: %s\n", strerror(errno));
        status = 1;
    }
    return status;
}
