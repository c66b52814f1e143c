// SPDX-License-Identifier: MIT
#include "pose/help.h"

#include "pose/options.h"

#include <stdio.h>

#ifndef KVO_VERSION
#error "KVO_VERSION: the build passes the project version in (pose/CMakeLists.txt)"
#endif

// Writes the fixed texts of --help and --version to the stream it is given. helpWrite sends the
// usage, then the option rows through optionsHelp, then the key names and exit statuses, and the
// order of these calls is the order on the page. Neither function looks at the result of its
// writes, so a caller that must report a full disk has to check the stream afterwards.
void helpWrite(FILE *out)
{
    // The usage lines are written by hand: a new option's row shows up below by itself, but its
    // place in these forms has to be added here. The text ends with the "Options:" heading, so the
    // table must follow directly.
    fputs("Usage: kvo_pose [--json] [--jog] [--explain] [--dql D] A1 A2 A3 A4 A5 A6 [A7]\n"
          "  or:  kvo_pose [--json] [--jog] [--explain] [--dql D] [--from A1 ... A6 [A7]]\n"
          "                --keys {\"KEY KEY ...\" | -}\n"
          "  or:  kvo_pose [--json] --trace [--dql D] [--from A1 ... A6 [A7]]\n"
          "                --keys {\"KEY KEY ...\" | -}\n"
          "  or:  kvo_pose [--json] [--from A1 ... A6 [A7]] --solutions X Y Z CAP ASS ROL\n"
          "  or:  kvo_pose --urdf [--scale S]\n"
          "Explains a pose of the arm with the viewer's own kinematics, jog and key rules.\n"
          "\n"
          "A1 ... A6 are joint values in degrees, as the overlay shows them (Axe1 ... Axe6); A7\n"
          "is the gripper opening (Axe7), 40 when left out. For a pose kvo_pose prints the\n"
          "overlay's first two lines, the flange frame, the Jacobian in flange axes, its\n"
          "singular values, condition number and manipulability, and the distance to each\n"
          "singular configuration (wrist, elbow, shoulder).\n"
          "\n"
          "Options:\n",
          out);
    optionsHelp(out, optionRows, optionRowCount, 18);
    // These names are a hand-kept copy, while --keys looks them up in the viewer's key table, so a
    // key added or renamed there needs its line changed here. The same holds for the limit 100000,
    // which the error message in keysCheck takes from KEY_REPEAT_MAX.
    fputs("\n"
          "Key names for --keys, as in the viewer's help window:\n"
          "  + -                 selected joint +/- 0.5 degree\n"
          "  1 2 3 4 5 6 7       select the joint (7: the gripper opening)\n"
          "  x X y Y z Z         tool +/- 0.025 along the base x, y, z axes\n"
          "  l L t T r R         tool turned +/- 0.5 degree about its own z, x, y axes\n"
          "  c C d D f F         preset views: right, left, above, below, front, back\n"
          "  p P                 back to the perspective view\n"
          "  e E                 camera farther, nearer\n"
          "  V v                 dQl + 0.5, - 0.5 (never below 0.5)\n"
          "  Delete Insert       light farther, nearer\n"
          "  Left Right Up Down  camera azimuth, elevation\n"
          "  Home End            light azimuth\n"
          "  PageUp PageDown     light elevation\n"
          "  Escape              the viewer ends: the keys after it are not replayed\n"
          "Names are case-sensitive; any other name is an error. A name followed by *N\n"
          "(N from 1 to 100000) is N presses of that key: \"x*20 y\" is twenty x, then y.\n"
          "\n"
          "Exit status:\n"
          "  0  the pose, the replay, the solutions or the URDF was printed\n"
          "  1  the output could not be written (a full disk, a closed standard output)\n"
          "  2  a bad command line: a malformed or non-finite number, a wrong count of values,\n"
          "     an unknown option or key name, a bad repeat count, an unreadable input for\n"
          "     --keys -\n",
          out);
}

// The version is the project's, which the build passes in; the package and the manual pages
// carry the same one.
void versionWrite(FILE *out)
{
    // KVO_VERSION has to be a quoted string literal, since it is joined to its neighbours at
    // compile time. help2man reads the program's name and version from the first line, so that
    // line keeps the form "name version".
    fputs("kvo_pose " KVO_VERSION "\n"
          "Copyright (c) 2026 the KVO_Visu contributors.\n"
          "MIT licence: free to use, change and redistribute; there is NO WARRANTY.\n",
          out);
}
