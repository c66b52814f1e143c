// SPDX-License-Identifier: MIT
// pose/main.cpp -- kvo_pose: the command line runs in poseMain (pose/cli.h); the status it returns
// is the program's.
#include "pose/cli.h"

#include <stdio.h>

int main(int argc, char **argv)
{
    return poseMain(argc, argv, stdout, stderr);
}
