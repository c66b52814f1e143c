// SPDX-License-Identifier: MIT
#include "pose/report.h"

#include "pose/poseinfo.h"

#include "overlaytext/overlaytext.h"
#include "kinematics/closedform.h"
#include "kinematics/kinematics.h"
#include "numeric/geom3.h"

#include <math.h>
#include <stdio.h>

// Lengths, directions and joint changes within 1e-12 of zero are rounding: they print as 0,
// without the sign or the digits that the rounding path gave them. (The singular values come with
// their rounding already decided, by poseAnalyse.)
static double shown(double x, double scale)
{
    // A NaN fails this comparison and is returned unchanged, so it still shows in the report. With
    // scale 1, -3e-17 becomes 0.0 and prints as +0.000000 instead of -0.000000.
    return fabs(x) <= 1e-12 * scale ? 0.0 : x;
}

// Prints what poseAnalyse has already put in info and computes nothing itself, so info must be
// filled first, and text must hold the overlay of the same pose.
void reportPose(FILE *out, const OverlayText *text, const PoseInfo *info)
{
    static const char *const rowNames[6] = {"vx", "vy", "vz", "wx", "wy", "wz"};
    // Indexed by the same s as info->sing, so the order must stay that of SINGULAR_WRIST,
    // SINGULAR_ELBOW, SINGULAR_SHOULDER.
    static const char *const what[POSE_SINGULARITIES] = {
        "angle between the axes of joints 4 and 6",
        "angle between upper arm and forearm lines",
        "wrist centre from the first axis",
    };
    const Frame *F = &info->flange;
    fprintf(out, "Overlay, first two lines:\n%s\n%s\n\n", text->line[0], text->line[1]);
    fprintf(out,
            "Flange frame in base coordinates (the tool is 0.371 further along its y axis):\n");
    fprintf(out, "  origin  %+10.6f %+10.6f %+10.6f\n", shown(F->p.x, 1), shown(F->p.y, 1),
            shown(F->p.z, 1));
    // R is stored column by column, so axis c is the three numbers from m[3 * c]: the y axis (c =
    // 1) is m[3], m[4], m[5].
    for (int c = 0; c < 3; ++c)
        fprintf(out, "  %c axis  %+10.6f %+10.6f %+10.6f\n", 'x' + c, shown(F->R.m[3 * c], 1),
                shown(F->R.m[3 * c + 1], 1), shown(F->R.m[3 * c + 2], 1));
    fprintf(out,
            "\nJacobian in flange axes, per radian of each joint (v: length, w: radian):\n    ");
    for (int c = 0; c < POSE_JOINTS; ++c) fprintf(out, "      Axe%d", c + 1);
    fputc('\n', out);
    // J is stored by columns but printed by rows, hence r + 6 * c: the wz entry of Axe2 (r = 5, c
    // = 1) is J[11].
    for (int r = 0; r < 6; ++r) {
        fprintf(out, "  %s", rowNames[r]);
        for (int c = 0; c < POSE_JOINTS; ++c) fprintf(out, " %+9.5f", shown(info->J[r + 6 * c], 1));
        fputc('\n', out);
    }
    const int singular = info->sigma[5] == 0;   // poseAnalyse zeroes what is rounding
    fprintf(out, "\nSingular values: ");
    for (int i = 0; i < POSE_JOINTS; ++i) fprintf(out, " %.6g", info->sigma[i]);
    // condition is +infinity in this case, so words replace the number.
    if (singular)
        fprintf(out,
                "\nCondition number: infinite (the smallest singular value is 0 to rounding)\n");
    else
        fprintf(out, "\nCondition number: %.6g (largest over smallest singular value)\n",
                info->condition);
    fprintf(out, "Manipulability:   %.6g (product of the singular values, |det J|)\n\n",
            info->manipulability);
    fprintf(out, "Singular configurations (near when the distance is below the threshold):\n");
    int near = 0;
    for (int s = 0; s < POSE_SINGULARITIES; ++s) {
        const Singularity *g = &info->sing[s];
        // The shoulder distance is a length and gets no unit. The padding to four characters keeps
        // the threshold column aligned either way.
        const char *unit = s == SINGULAR_SHOULDER ? "" : " deg";
        fprintf(out, "  %-9s %-42s %9.4f%-4s (threshold %g%s)%s\n", g->name, what[s], g->distance,
                unit, g->threshold, unit, g->near ? "  NEAR" : "");
        near += g->near;
    }
    fprintf(out, "Near: ");
    if (!near) fprintf(out, "none");
    // first puts the comma before every name but the first: wrist and shoulder near give "wrist,
    // shoulder".
    for (int s = 0, first = 1; s < POSE_SINGULARITIES; ++s)
        if (info->sing[s].near) {
            fprintf(out, "%s%s", first ? "" : ", ", info->sing[s].name);
            first = 0;
        }
    fputc('\n', out);
}

void reportExplain(FILE *out, const ExplainText *text)
{
    fprintf(out, "\nWhy a jog stops here, and the way out:\n");
    for (int i = 0; i < EXPLAIN_LINES; ++i) fprintf(out, "  %s\n", text->line[i]);
}

// jog must hold POSE_JOG_KEYS entries. The heading and the rows both test ways, so the extra
// column appears in both or in neither.
void reportJogs(FILE *out, const JogInfo *jog, double dQl, const PoseWays *ways)
{
    fprintf(out,
            "Cartesian jog from this pose, dQl=%4.2f: oki and joint changes in degrees, as the "
            "viewer makes them\n",
            dQl);
    fprintf(out, "  key  oki  reason     ");
    for (int c = 0; c < POSE_JOINTS; ++c) fprintf(out, "     dAxe%d", c + 1);
    if (ways) fprintf(out, "  sigma6 after");
    fprintf(out, "  step\n");
    for (int n = 0; n < POSE_JOG_KEYS; ++n) {
        const JogInfo *j = &jog[n];
        fprintf(out, "  %c  %5d  %-11s", j->key, j->oki, solveReasonName(j->reason));
        for (int c = 0; c < POSE_JOINTS; ++c) fprintf(out, " %+10.5f", shown(j->d[c], 1));
        if (ways) fprintf(out, " %13.6g", ways->after[n]);   // poseWays' first keys are these
        // A negative oki is tested first because the joints then do not move and scale has no step
        // to describe. Otherwise a scale below 1 means that dQl cut the step: with dQl 5 and a
        // largest solver change of 20 degrees, scale is 0.25 and the line reads "short: 0.25 of
        // the solver's change".
        if (j->oki < 0)
            fprintf(out, "  none: %s\n",
                    j->oki == KIN_SINGULAR ? "singular system" : "no convergence");
        else if (j->scale < 1)
            fprintf(out, "  short: %.3g of the solver's change, dQl reached\n", j->scale);
        else
            fprintf(out, "  full\n");
    }
}
