// SPDX-License-Identifier: MIT
// python/docs.cpp -- the documentation of the module kvo, as help(kvo) shows it.
#include "python/docs.h"

// Holds the wording that Python's help prints, as constant character arrays with no logic of their
// own. The module's text is made in three parts: this opening, then a line per function built from
// its call and its short summary, then the closing part; the blank line that ends this literal
// separates it from the function lines. The longer texts each describe one function. Most are raw
// strings, so their line breaks and quotes reach the reader exactly as typed, and only a closing
// parenthesis followed directly by a double quote ends one.
const char kModuleDoc[] =
    R"(The KVO_Visu robot arm in Python: the viewer's own kinematics, solver and jog.

Units: angles are radians, unless the name ends in _deg: then degrees. This
holds for every argument; the older names start= and dql= of replay and dql=
of jog, in degrees, are kept as aliases of start_deg= and dql_deg=. The
records of explain and replay keep kvo_pose's field names: their angles
(axe, dQl, cap, ass, rol, the camera's azimuth and elevation) are degrees. A
record's axe (7 values: the joints in degrees and the gripper opening) goes
into forward, tool, frames or inverse through joints(axe), which gives the 6
joint values in radians. Lengths are the arm's units (links 1 long, shoulder
1.5 high, tool 0.371 beyond the flange).

The module wraps the viewer's built-in six-joint arm. Its kinematics need no
display and no GL; picture and movie draw the viewer's frames with Mesa's EGL
in software (no display, no GPU), loaded by their first call. It is built for
Debian's interpreter, /usr/bin/python3, and uses NumPy arrays.

)";

// The text beside each function's call in the module summary (its call from its parameters).
const char kForwardSummary[] = "flange frame (4x4) and Jacobian (6x6) of joint values q;\n"
                               "for q of shape (..., 6), (..., 4, 4) and (..., 6, 6)";
// The two forms agree only for the whole 6x6 Jacobian, where sqrt(det(J J^T)) is |det J|. Three
// linear rows make a 3x6 matrix, which has no determinant, so that case needs the J J^T form.
const char kManipulabilitySummary[] = "Yoshikawa's manipulability of joint values q, |det J|,\n"
                                      "or of J's linear rows; (...) for q of shape (..., 6)";
// NaN marks an empty cell because 0 is a real result: a cell reached only at singular poses holds
// 0.
const char kWorkspaceSummary[] = "the best manipulability of the poses q whose tool point\n"
                                 "falls in each cell of a grid of boxes; NaN where none";
// TOOL_FRAME is expressed in flange axes, so it multiplies on the right; on the left its offset
// would be taken along the base axes instead.
const char kToolSummary[] = "the tool frame in base coordinates, forward(q)[0] @ TOOL_FRAME";
// Eight frames a pose, 6 + 1 + 1, in that order; the indices F[6] and F[7] in the long text rest
// on it.
const char kFramesSummary[] = "the frames of the six joints, the flange and the tool";
// A record's axe has 7 values and the result 6: the last, the gripper opening, is not an angle and
// is dropped before a pose goes into forward.
const char kJointsSummary[] = "the joint values in radians of a record's axe";
// The quantities come in the order of the dict's keys in the long text: sigma, condition,
// manipulability, distances, lost.
const char kSingularSummary[] = "explain's singular values, condition, manipulability,\n"
                                "distances and lost motion of joint values q, as arrays";
// The line break is part of the text, as in the other two-line summaries; the second line carries
// no indentation, so aligning it under the first is left to the layout of the module summary.
const char kInverseSummary[] = "the iterative solver towards a flange (or tool) frame, from\n"
                               "q0; for targets (..., 4, 4), a solve per target";
// These codes are not those of inverse: there 0 is a success (converged with no correction), here
// 0 means out of reach and only 1 means reached. A test such as code >= 0 carried over from
// inverse would count unreachable targets as reached.
const char kReachableSummary[] = "whether each target is reached from one of the starts, tried\n"
                                 "in turn; int8 codes, for reachability maps";
// Eight is 2 x 2 x 2, from the three two-way choices of shoulder, elbow and wrist. Rows keep their
// branch's place even when empty, hence NaN instead of a shorter array.
const char kInverseAllSummary[] = "every configuration of a flange (or tool) frame, in closed\n"
                                  "form: the eight branches, NaN where one has none";
// Twelve keys, a lower and an upper case letter for each of six motions, so case matters: x and X
// move opposite ways.
const char kJogSummary[] = "one Cartesian jog of the viewer (keys x X y Y z Z l L t T r R)";
// The pose is in degrees here, unlike the q of forward or singular, because the fields follow the
// program's own output.
const char kExplainSummary[] = "kvo_pose --explain --json for a pose, as a dict";
// Brackets mark the program's optional flags, as in a usage line; --keys stands outside them
// because it is always part of the replay.
const char kReplaySummary[] = "kvo_pose --json [--trace] [--from] [--dql] --keys for a\n"
                              "key sequence";
// Height comes first in the array but width first in size=: the default 720 x 576 window gives the
// shape (576, 720, 3).
const char kPictureSummary[] = "the frame the viewer's window shows after the keys, as an\n"
                               "(H, W, 3) uint8 array that a notebook shows as an image";
// The four formats match the four extensions the long text accepts; a format added or dropped has
// to change in both places.
const char kMovieSummary[] = "the animation of the keys, or of a motion, as a GIF, MP4,\n"
                             "WebM or WebP file, or kept to show in a notebook";
// The link goes back through the link= argument of replay and picture, which takes the place of
// the keys, start pose and jog limit.
const char kViewSummary[] = "the live viewer in a notebook cell, from the state of the\n"
                            "keys; its link goes back into replay and picture";

// After the functions' lines, which their signatures give (python/signature.h).
const char kModuleDocEnd[] =
    R"(TOOL_FRAME             the tool frame in flange axes (4x4, read only)
__version__            the project's version, as kvo_pose --version prints it
build_id               the version, the source commit and the build's options

Batches of forward, tool, frames, manipulability, singular and inverse are
split over worker threads (workers=, by default the machine's cores; one
thread in a task of a dask.distributed worker, whose threads are the
parallelism) and run without the GIL; a long batch or solve, replay, picture
or movie looks for a KeyboardInterrupt every 50 ms and raises it.

Input that is not numbers where numbers are wanted (a string, None) raises
TypeError; a wrong shape, a number that is not finite, an unknown key raises
ValueError; a file movie cannot write raises OSError; no call ends the
process.)";

// The rules for out= are the ones outArray enforces: an object that is not an array is a
// TypeError; a wrong shape, element type or order, a read-only array or one overlapping q is a
// ValueError. Overlap is refused because results are written while q is still being read. Shapes
// keep q's leading axes: q of (5, 6) gives F (5, 4, 4) and J (5, 6, 6). The two batch sizes are
// separate steps: 64 poses release the GIL, and only more than 16,384 bring in worker threads.
const char kForwardDoc[] =
    R"(The flange frame and the Jacobian of the joint values q (6 numbers, radians).

F is the 4x4 homogeneous flange frame in base coordinates (rotation columns
are the flange's x, y, z axes; last column the origin). J is the 6x6 Jacobian,
rows vx vy vz wx wy wz (linear velocity of the flange's origin, then angular
velocity), one column per joint, per radian: in flange axes with
jacobian='flange' (or True), in base axes with jacobian='base' (R @ J's halves,
R the flange's rotation). With jacobian=False only F is computed and returned.
The tool frame (0.371 along the flange's y axis) is not applied: see tool(q).
Both are float64 ndarrays (float32 with dtype=numpy.float32: computed in double,
stored in single). They are computed many poses at a time and agree with the
viewer's own (kvo_pose --json) to 4e-15. With positions=True the flange origin
P (3 values, F[:3, 3]) takes F's place, and no frame is stored.

q may hold poses along its last axis, of shape (..., 6): F is then (..., 4, 4)
and J (..., 6, 6), each pose bit for bit what forward of it alone gives. out=
writes the results into the caller's arrays instead of new ones (F, or the
pair (F, J) with a Jacobian: writable C-ordered float64 arrays of those
shapes, sharing no memory with q) and returns them. A batch of 64 poses or
more runs without the GIL; one of more than 16,384 is split over workers threads
(None: the machine's cores). A KeyboardInterrupt stops a long batch within
50 ms; the rows of out= then each hold either their result or what they held
before the call.)";

// "Up to 4 pi / 3" means up to that constant factor: an ellipsoid's volume is 4 pi / 3 times the
// product of its semi-axes, and the function gives the product alone. The saving in memory is
// large: one number takes 8 bytes a pose, where a stored 6x6 Jacobian of doubles takes 36 x 8 =
// 288. The times are measurements, so they go stale when the routines behind them change.
const char kManipulabilityDoc[] =
    R"(How far the joint values q (6 numbers, radians) are from a singular pose, of
the Jacobian J that forward(q) gives, or of its three linear rows alone
(rows='linear': the tool point's velocities):
- kind='yoshikawa', sqrt(det(J J^T)): with rows='all' |det J|, the product of
  J's singular values (kvo.explain's manipulability, to rounding: this is
  elimination, not the SVD, so an exactly singular pose may give a residue of
  1e-17 where explain gives 0); with rows='linear' the volume of the velocity
  ellipsoid for unit joint speeds (up to 4 pi / 3). The fast one: 15 to 25 ns
  a pose on one thread.
- kind='condition', the largest singular value over the smallest (inf at a
  singular pose), and kind='sigma_min', the smallest: from the SVD, as
  kvo.singular and kvo.explain take it (bit for bit with rows='all'), about
  0.5 us a pose on one thread.
The same in flange and in base axes.

For q of shape (..., 6) the result is (...): one number a pose, computed
without storing the frames or Jacobians (8 bytes a pose, 4 with
dtype=numpy.float32). dtype=, out= and workers= as for forward.)";

// A worked cell: with lo = -1 and cell = 0.5, p = 0.3 gives floor(1.3 / 0.5) = floor(2.6) = 2, the
// box from 0 to 0.5. By the floor rule a point on a face shared by two cells belongs to the upper
// one, and a point on the grid's far face gets an index equal to shape, outside the grid.
// numpy.fmax is named on purpose: it takes the number when the other value is NaN, where
// numpy.maximum would spread the NaN of every empty cell.
const char kWorkspaceDoc[] =
    R"(A workspace map of the joint values q (poses along the last axis, radians):
the grid (shape[0], shape[1], shape[2]) of cubes of side cell, cell (i, j, k)
the box from lo + cell * (i, j, k) to lo + cell * (i + 1, j + 1, k + 1) in base
coordinates, each holding the largest manipulability(q, 'yoshikawa', rows) of
the poses whose tool point (tool(q)[:3, 3]) lies in it, NaN where none does.
Poses whose tool point is outside the grid are left out. Neither frames nor
manipulabilities are stored: the map is all that is returned, so that a sweep
of many chunks (on a cluster's workers, say) sends back only the grid; two
maps of one grid combine with numpy.fmax. The cell of a point p is
floor((p - lo) / cell), computed in double. dtype= and workers= as for
forward.)";

// T[:3, 3] is the flange origin plus the tool's offset turned by the flange's rotation. The order
// of composition is part of what is described: another order of the same arithmetic can round
// differently and part from the overlay in the last digits.
const char kToolDoc[] =
    R"(The tool frame in base coordinates for the joint values q (6 numbers,
radians): forward(q)[0] @ TOOL_FRAME, composed as the viewer composes it, so
that T[:3, 3] is the X, Y, Z of the viewer's overlay. With q of shape
(..., 6), T is (..., 4, 4); dtype=, out= and workers= as for forward.)";

// F[5] and F[6] repeat one frame by design, so that the flange has an index of its own and the
// tool is the last entry. A batch puts the eight frames after q's leading axes: q of (10, 6) gives
// (10, 8, 4, 4), 128 values a pose.
const char kFramesDoc[] =
    R"(The frames along the arm for the joint values q (6 numbers, radians), for a
stick figure: F is 8 x 4 x 4, in base coordinates, F[k] for k = 0 to 5 the
frame of joint k + 1 (its origin on the joint's axis, turned by joints 1 to
k + 1), F[6] the flange and F[7] the tool. The frame of joint 6 is the flange;
F[5] and F[6] are both bit for bit forward(q, jacobian=False), and F[7] is
tool(q). With q of shape (..., 6), F is (..., 8, 4, 4); dtype=, out= and
workers= as for forward.)";

// The factor is quoted to its last digit because the conversion has to be a single multiplication
// by that double. Computing x * pi / 180 rounds twice and may differ in the last bit, which would
// break the bit for bit agreement with explain that singular's text states. For 90 degrees the
// result is 1.5707963267948966.
const char kJointsDoc[] =
    R"(The 6 joint values in radians of the joint values axe_deg in degrees, as the
viewer converts them (times 0.017453292519943295): from 6 values, or from a
record's axe of 7 (the gripper opening, not an angle, is left out), or from
an array of them of shape (..., 6) or (..., 7), giving (..., 6). So that
forward(joints(record["axe"])) is the record's pose.)";

// For sigma = 2, 1.5, 1, 1, 0.5, 0.25 the condition is 2 / 0.25 = 8 and the manipulability 0.375.
// Setting values within rounding to 0 is what lets a singular pose give exactly inf and 0 instead
// of a huge and a tiny number. A singular vector is defined only up to its sign, so the rule on
// the first nonzero number of lost makes rows comparable.
const char kSingularDoc[] =
    R"(What explain gives of a pose's singularity, for the joint values q (6 numbers,
radians) or an array of them (..., 6), as a dict of arrays: sigma (..., 6),
the singular values of the Jacobian, largest first, those within its rounding
0; condition (...), sigma[0] / sigma[5], inf when that is 0; manipulability
(...), their product; distances (..., 3), from the wrist, elbow and shoulder
singular configurations (degrees, degrees, length); lost (..., 6), the left
singular vector of the smallest singular value in base axes, linear then
angular, its first number not 0 to rounding positive. For q = joints(axe_deg)
each row is bit for bit explain(axe_deg)'s. workers= as for forward.)";

const char kInverseDoc[] =
    R"(The viewer's iterative Jacobian solver from q0 (6 numbers, radians) towards the
flange frame target (a 4x4 frame as forward gives it: a rotation, orthonormal
to 1e-6, and a position; last row 0 0 0 1).

Each pass caps the position error at max_pos_step and the orientation error
at max_ori_step, solves one 6x6 system, and shrinks the correction so that no
joint moves more than dq_max (radians; one number for every joint, or 6). It
stops when the orientation error < tol_ori and the position error < tol_pos.
The defaults are the viewer's jog's arguments.

frame='tool': target is the frame wanted for the tool (tool(q) of the result),
not the flange. The solver then runs towards the flange frame that puts the
tool there (target @ inv(TOOL_FRAME), as the jog does), with tolerances for
the flange under which the tool's errors meet tol_ori and tol_pos: half of
tol_pos for the flange's position, and an orientation tolerance of at most
0.45 tol_pos / 0.371 (the tool's position also moves with the orientation).

code is the solver's result: k >= 0, converged after k corrections; -2, no
convergence after max_iter + 1 corrections; -3, a singular system. q is the
last iterate in every case (on -3, the values before the failing pass). The
solver runs without the GIL. The result is a tuple (q, code) whose field
reason says why: 'reached' (code >= 0), 'unreachable' (the closed form finds
the target out of reach), 'singular' (a singular system, or a target that
only a singular family of configurations reaches) or 'budget' (a reachable
target not met within max_iter + 1 corrections).

method='closed': the closed form's solution nearest q0 instead (see
inverse_all; each joint turned by whole turns to lie within half a turn of
q0's), code 0 and reason 'reached', or 'singular' for a member of a family
whose free joint keeps q0's value; a target out of reach gives q NaN, code -2
and reason 'unreachable'. The tolerances and caps are not used.

With targets of shape (..., 4, 4) and q0 of shape (..., 6) (one start per
target) or (6,) (one for all), q is (..., 6), code an int32 array (...) and
reason an array of str (...), each row bit for bit the single call's; a batch
is split over workers threads (None: the machine's cores). A long solve or
batch looks for a KeyboardInterrupt every 50 ms and raises it.)";

// Repeats of a lower branch become NaN, so count equals the number of rows that hold numbers.
// Joints are numbered from 1 but bits from 0: a free value of 8 has bit 3 set, so joint 4 is free
// and its row shows the family's member with that joint at 0. The range (-pi, pi] leaves out -pi
// so that a half turn has one form only.
const char kInverseAllDoc[] =
    R"(Every configuration of the arm that puts its flange on target (a 4x4 frame;
frame='tool': the tool on it), in closed form: joint 1 turns the arm's plane
towards the wrist centre (the flange origin) or away from it, joints 2 and 3
make the two links' triangle, joints 4, 5 and 6 turn what is left of the
rotation. Derived from the robot's rows when the module is imported.

solutions is (8, 6), one row per branch, joints in radians in (-pi, pi]; the
branch's flags are flags[b] = (shoulder back, elbow down, wrist flipped), and
branch 0 (front, elbow up, no flip) is the start pose's. count is the number
of distinct configurations. A branch that has none holds NaN: every branch of
a target out of reach, or a branch that would repeat a lower one (the arm
stretched, a wrist or shoulder singular). The further fields, by name: verdict
('reached', 'singular' or 'unreachable'), miss (how far the wrist centre lies
beyond the reach, else 0) and free ((8,) ints: bit k set when joint k + 1 is
free, its row being the member of the one-parameter family with that joint at
0).

Targets (..., 4, 4) give solutions (..., 8, 6), count, verdict and miss (...),
free (..., 8), each target bit for bit the single call's, split over workers
threads (None: the machine's cores) beyond 16,384 targets.)";

// The order of starts matters: the search stops at the first that succeeds, so reordering them can
// change q and passes even where code stays 1. passes is a lower bound of the work once a start
// has ended on a singular system, since that start adds nothing to it. A 0 comes from the closed
// form and is a verdict on the target; -2 and -3 speak only of the starts given.
const char kReachableDoc[] =
    R"(Whether each of the targets (4x4 flange frames, or tool frames with
frame='tool'; an array (..., 4, 4)) is reached by the solver of inverse from
one of the starts (K x 6 joint values, radians), tried in turn, each with the
whole budget max_iter and inverse's default tolerances, stopping at the first
that reaches it: a failure from one start is no proof, and a map of what the
arm reaches wants several.

code (int8, (...)): 1 reached; 0 out of reach, by the closed form's verdict
(inverse_all), no start tried and q NaN; -2 no start reached it within its
budget (though the closed form reaches it); -3 every start ended on a
singular system. q (..., 6): the joints reached, or where the last start
ended. passes (int32, (...)): the corrections spent in
all (a start that ends on a singular system adds none: the solver does not say
after how many). workers= as for inverse; a KeyboardInterrupt stops it within
50 ms.)";

// Angles go in and come out in degrees, so a result passes through joints before it reaches
// forward. Six values return six and seven return seven, with the gripper opening untouched;
// kAxeWanted in convert.h words the same rule for the error message, and the two should be kept in
// step.
const char kJogDoc[] =
    R"(One Cartesian jog of the viewer from the joint values axe_deg (6 values in
degrees, or 7 with the gripper opening, which never changes). key is one of
x X y Y z Z (tool +/- 0.025 along the base axes) or l L t T r R (tool turned
+/- 0.5 degree about its own z, x, y axes). dql_deg is the viewer's jog limit
in degrees (at least 0.5): every joint moves by at most dql_deg. dql= is its
older name.

Returns the new joint values (as many as given) and oki, the solver's result
the viewer shows: on oki < 0 the joints do not move. Its field reason says why,
as inverse's does, or 'cap' when the solver converged and dql_deg stopped the
joints short of its solution.)";

// An infinite condition is None here but inf in singular's arrays: these fields mirror JSON, whose
// numbers have no infinity. Code that handles both results has to test for each form. The last
// four names, from lost to ways, are the ones --explain adds to the plain record.
const char kExplainDoc[] =
    R"(kvo_pose --json for the pose axe_deg (6 joint values in degrees, or 7 with the
gripper opening; 40 when left out), as a dict with the program's fields and
values: mode, axe, dQl, overlay (the viewer's first two status lines), tool
(x, y, z, cap, ass, rol), flange (p, and R row by row), jacobian (rows vx vy vz
wx wy wz), singular_values, condition (None when infinite), manipulability,
singularities (name, distance, unit, threshold, near), near, and what
--explain adds: lost (the motion the arm reaches least: the left singular
vector of the smallest singular value in base axes, linear then angular),
way_out (the one key press, as replay takes it, that raises the smallest
singular value most), way_out_sigma (that value after it) and ways (keys and
sigma after each press tried).)";

// NAME*N counts as N separate presses: "x*20 Left*4" is 24 keys, so with trace=True it gives 24
// records when no Escape cuts them short. The accented letter in the page's label is stored as the
// source's bytes, and CPython decodes docstrings as UTF-8, so the source has to stay in that
// encoding.
const char kReplayDoc[] =
    R"(kvo_pose --json [--trace] [--dql dql_deg] [--from start_deg] --keys keys: the
keys replayed through the viewer's own key rules, one frame per key, from the
viewer's start state, or from the joint values start_deg (6 values in degrees,
or 7 with the gripper opening) with the jog limit dql_deg (degrees, at least
0.5); start= and dql= are their older names. keys is a string of key names
separated by blanks ("x x 2 +") or a list of names; the names are kvo_pose's
(+ - 1-7 c C d D f F p P e E V v x X y Y z Z l L t T r R, Escape Delete Left
Up Right Down PageUp PageDown Home End Insert), and NAME*N stands for N presses
of NAME ("x*20 Left*4"), as in kvo_pose --keys. The dict holds the program's
fields and values: mode, keys, count, applied, escape, overlay (the four status
lines), tool, axe, selAxe, oki, perspective, dQl, camera and light.

With trace=True, the records of kvo_pose --trace --json, one dict per key up
to the Escape that ends them, from the same one replay: n, key, axe, oki,
tool, singular_values and manipulability after the first n keys.

link= takes the keys, the start pose and the jog limit from a page's link
instead (view(...).link, or what the page's "Lien vers cet état" copies).)";

// With scale, size is the finished picture's: size=(1440, 1152) and scale=2 draw a 720 x 576
// window and return an array of shape (1152, 1440, 3). A size that is not a multiple of K would
// leave no whole window to draw. background='none' is the exception to three channels, since the
// transparent background needs an alpha. ghosts and trace are refused with solutions because each
// of its frames shows one configuration alone.
const char kPictureDoc[] =
    R"(The frame the viewer draws after the keys, as kvo_shot writes it: pixel for
pixel what kvo_visu's window shows, drawn with no display (Mesa's EGL, no X
server, no GPU). keys, start_deg and dql_deg are replay's (start= and dql= are
their other names): the keys from the viewer's start state, or from the joint
values start_deg. window is 'main' or 'help'; size=(width, height) is the
window's size after a resize (1 to 8192 pixels each way; None: 720 x 576 for
the main window). q, the 6 joint values in radians, is the pose the keys start
from instead of start_deg; a joint vector given first is taken as q.

For a lecture, each as kvo_shot's option of the same name: camera_deg and
light_deg (azimuth, elevation, distance: degrees and a length, as the overlay
shows them) and view ('front', 'back', 'right', 'left', 'above', 'below': the
preset view of its key; 'perspective') set the state the keys start from;
fit=True sets the camera distance so that the whole arm is in the frame, clear
of the border and the text; scale=K (1 to 4) draws the window of size / K on a
screen of K device pixels a pixel (size is then the picture's, in multiples of
K), its text in K x K blocks; overlay is 'all', 'none', 'joints' or 'tool' (the
lines shown); background is 'RRGGBB', 'white' or 'none' (an RGBA picture,
alpha 0 where the background shows).
ellipsoid='velocity' or 'force', singular=True and axes=True draw over the
main window's arm, as kvo_shot's --ellipsoid, --singular and --axes do; with
none of them the picture is the viewer's own.
link= is replay's: the state of a page's link.

Beyond the viewer's frame, off unless asked for: ghosts (joint vectors in
radians, N x 6, or N x 7 with the gripper opening) draws the arm in each of
those poses too, paler (halfway to the background), behind the arm;
trace=True draws the tool point's path through the keys' frames as a red
line.

solutions=T (a 4x4 tool frame, as tool(q) gives it): every configuration of
the arm that puts the tool on T, side by side, as kvo_shot --solutions draws
them: 4 x 2 frames of size, one per branch of inverse_all (in its order), each
labelled with its flags; a branch without a configuration of its own is its
label on white. The keys set the scene (camera, light); the arm then takes each
configuration, alone: ghosts and trace are refused with it.

The Picture is an (H, W, 3) uint8 NumPy array, RGB, top row first:
np.asarray(p) gives the plain array, plt.imshow(p) shows it, and a notebook
cell that ends with it shows the image (_repr_png_). The drawing runs without
the GIL; calls from several threads take turns. Where EGL finds no driver,
RuntimeError names the Debian packages to install; the rest of the module
works without them.)";

// The start frame counts: 3 keys make 4 frames, which at delay_ms=40 last 160 ms. A GIF stores
// delays in hundredths of a second, so 40 ms is exact and 25 ms is not. The temporary file lies
// beside path because a rename replaces a file in one step only within one file system; a device
// or FIFO cannot be replaced that way, so it is written in place and has no extension to choose
// the format by.
const char kMovieDoc[] =
    R"(Writes the main window's animation as a file at path, as kvo_shot --movie
does: the start frame and one frame per key; or, with q (an N x 6 array of
joint values in radians, e.g. a trajectory, or one pose of 6), one frame per
row from the state the keys leave; poses_deg is the same in degrees (N x 6, or
N x 7 with the gripper opening). poses= is refused: it took degrees. Each frame
shows delay_ms milliseconds (GIF keeps hundredths). The file is written beside
path and renamed into place: a failure leaves path as it was. keys, start_deg,
dql_deg, size, camera_deg, light_deg, view, fit, scale, overlay, background,
ghosts and trace are picture's (background='none' excepted: a movie has no
alpha); none adds a frame, fit finds one camera distance for every frame, and
a movie's trace grows with its frames. ellipsoid, singular and axes are
picture's too, each frame's drawn for its own pose.

The format is path's extension: .gif (256 colours, the text exact), .mp4
(H.264, for slide programs and web pages), .webm (VP9), .webp (animated,
lossless: every pixel exact); any other is a ValueError. A device, a FIFO or
/dev/stdout, written in place, takes format=, else a GIF. MP4 and WebM need an
even width and height. With path None the movie is kept in memory and returned
as a Movie, in format ('gif' unless given): a notebook cell that ends with it
shows it (an HTML5 video or an animated image), and Movie.save(path) writes it
(made again when path's extension names another format).)";

// The sandbox grants scripts and nothing else: without allow-same-origin the page gets an origin
// of its own, so its scripts cannot reach into the notebook around it. The state travels in the
// part of the link after #, which a browser keeps to itself and does not send in a request.
const char kViewDoc[] =
    R"(The live viewer in a notebook cell: a cell that ends with the View shows the
browser build's page (kvo_visu.html, from share/kvo-visu/) in a frame with
sandbox="allow-scripts", in the state the keys leave from start_deg (degrees)
or q (radians, 6 values) with the jog limit dql_deg; keys, start_deg and
dql_deg are replay's. A click in the frame gives it the keys. The frame needs
no server, no extension and no widget library, and sends nothing to the
kernel; width and height are its size in pixels (760 x 680 by default).

view.link is the page's link to that start state (kvo_visu.html's file: address
and #keys=...&from=...&dql=...). replay(link=...) and picture(link=...) read it
back, and so the link the page's "Lien vers cet état" copies after keys typed
in the frame: a state found by hand goes on in code. FileNotFoundError when
kvo_visu.html is not installed (scripts/web.sh builds it).)";

// The first line, the -- line and the blank line after it follow CPython's convention for a
// signature inside a docstring. CPython cuts them off and offers them as __text_signature__, so
// __doc__ starts at "For scripts". The name must match the function's, or the whole header shows
// up in the help text; $module stands for the module object and is not an argument of the
// caller's.
const char kCoreDoc[] = R"(_forward_core_seconds($module, q, /)
--

For scripts/bench-python.py: the seconds the C++ kinForward takes over the
rows of q (an N x 6 array), with no Python and no arrays in between.)";

// The same header form as above, with two arguments passed by position only, as the / says. It
// measures storing alone, so a batch's time set against it shows how much is left for computing.
const char kFillDoc[] = R"(_fill_seconds($module, arrays, workers, /)
--

For scripts/bench-python.py: the seconds taken to write zeros over a tuple of
arrays (their first axis the poses), split over workers threads as forward
splits a batch: the bound that storing a sweep's results puts on it.)";
