# SPDX-License-Identifier: MIT
# The fuzz targets (fuzz/TARGET.cpp) and the libraries each links, once for both builds that
# compile them: the fuzz project, under libFuzzer, and the main build's replay of their seed
# corpora (tests/regress.cmake), under a plain main. kvo_fuzz_libs_TARGET lists TARGET's.
set(kvo_fuzz_targets fuzz_solvmat fuzz_angles fuzz_jog fuzz_pose)
set(kvo_fuzz_libs_fuzz_solvmat numeric)
set(kvo_fuzz_libs_fuzz_angles numeric)
set(kvo_fuzz_libs_fuzz_jog viewer kinematics)
set(kvo_fuzz_libs_fuzz_pose posecli)
