# SPDX-License-Identifier: MIT
# The GL-free libraries, defined once: the main build includes this file, and so does the fuzz
# project (fuzz/), which compiles the same sources with its own instrumentation.
#   numeric      3-vectors, rotations and frames; n-vectors, products and the solver
#   kinematics   the robot description, forward and inverse kinematics, the Cartesian jog
#   overlaytext  the viewer's four status lines as text (the viewer draws them, kvo_pose prints them)
#   viewer       what the viewer shows, without GL: the Viewer record, its start values, the key
#                rules (kvo_pose replays keys on it) and the key table, the records the drawing
#                passes read, and the arm's drawing dimensions and colours (render/ and the URDF
#                export draw from them)
#   posekeys     kvo_pose's Eigen-free part (pose/): the key names, the key sequence, the option
#                rules and the frame-by-frame overlay, which kvo_pose, kvo_shot and the browser
#                build's page share
#   poseinfo     what a pose means for the jog (pose/): the singular values, the singular
#                configurations, the lost motion and the way out, with the key replay that finds
#                it; kvo_pose, the Python module and the page's panel "Pourquoi ?" share it
# numeric <- kinematics <- overlaytext <- viewer <- posekeys <- poseinfo: none of them links GL.
get_filename_component(kvo_root ${CMAKE_CURRENT_LIST_DIR} DIRECTORY)

# kvo_module_ready(TARGET...): the static libraries that the Python module takes in (when it is
# built, KVO_PYTHON_MODULE) are compiled as position-independent code, so that they can go into a
# shared object. Without -fno-semantic-interposition such code calls every function of its own
# through the PLT and inlines none across files, since a shared object's functions could be
# replaced at load time: kinForward then ran 20 per cent slower in the module than in the
# programs. No other object replaces them, so the compiler may bind them directly. Each folder
# calls it for its own libraries: these below, and pose/'s.
function(kvo_module_ready)
  if(NOT KVO_PYTHON_MODULE)
    return()
  endif()
  set_target_properties(${ARGN} PROPERTIES POSITION_INDEPENDENT_CODE ON)
  if(CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
    foreach(library ${ARGN})
      target_compile_options(${library} PRIVATE -fno-semantic-interposition)
    endforeach()
  endif()
endfunction()

# kvo_lanes(TARGET BASELINE AVX2 AVX512): the three files that compile one lanes' kernel body
# for each instruction set of numeric/simd.h. No fused multiply-adds in any (-ffp-contract=off),
# so that all give the same bits; the AVX2 and AVX-512 ones only on x86-64 (KVO_SIMD_X86, which
# also lets simdBest() choose them at run time). Nothing is compiled for the building machine's
# own processor.
set(kvo_simd_x86 OFF)
if(CMAKE_SYSTEM_PROCESSOR MATCHES "^(x86_64|AMD64|amd64)$"
   AND CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
  set(kvo_simd_x86 ON)
endif()
function(kvo_lanes target baseline avx2 avx512)
  target_sources(${target} PRIVATE ${baseline})
  set_source_files_properties(${baseline} PROPERTIES COMPILE_OPTIONS "-ffp-contract=off")
  if(kvo_simd_x86)
    target_sources(${target} PRIVATE ${avx2} ${avx512})
    set_source_files_properties(${avx2} PROPERTIES COMPILE_OPTIONS
                                                   "-mavx2;-mfma;-ffp-contract=off")
    set_source_files_properties(
      ${avx512} PROPERTIES COMPILE_OPTIONS
                           "-mavx512f;-mavx512dq;-mavx512vl;-mavx2;-mfma;-ffp-contract=off")
    target_compile_definitions(${target} PRIVATE KVO_SIMD_X86)
  endif()
endfunction()

add_library(numeric ${kvo_root}/numeric/geom3.cpp ${kvo_root}/numeric/dense.cpp
                    ${kvo_root}/numeric/svd6.cpp ${kvo_root}/numeric/svd6many.cpp
                    ${kvo_root}/numeric/simd.cpp)
target_include_directories(numeric PUBLIC ${kvo_root})
# svd6 and its lanes (svd6many.h) give the same bits: svd6 too without fused multiply-adds.
set_source_files_properties(${kvo_root}/numeric/svd6.cpp PROPERTIES COMPILE_OPTIONS
                                                                    "-ffp-contract=off")
kvo_lanes(numeric ${kvo_root}/numeric/svd6lanes_sse2.cpp ${kvo_root}/numeric/svd6lanes_avx2.cpp
          ${kvo_root}/numeric/svd6lanes_avx512.cpp)

add_library(kinematics ${kvo_root}/kinematics/robotdesc.cpp ${kvo_root}/kinematics/kinematics.cpp
                       ${kvo_root}/kinematics/cartjog.cpp ${kvo_root}/kinematics/closedform.cpp)
target_link_libraries(kinematics PUBLIC numeric)

add_library(overlaytext ${kvo_root}/overlaytext/overlaytext.cpp)
target_link_libraries(overlaytext PUBLIC kinematics)

add_library(viewer ${kvo_root}/viewer/viewer.cpp ${kvo_root}/viewer/keys.cpp
                   ${kvo_root}/viewer/armdims.cpp ${kvo_root}/viewer/keytable.cpp)
target_link_libraries(viewer PUBLIC overlaytext kinematics)

add_library(posekeys ${kvo_root}/pose/keynames.cpp ${kvo_root}/pose/keyseq.cpp
                     ${kvo_root}/pose/options.cpp ${kvo_root}/pose/overlaylines.cpp)
target_link_libraries(posekeys PUBLIC viewer)

add_library(poseinfo ${kvo_root}/pose/poseinfo.cpp ${kvo_root}/pose/explain.cpp
                     ${kvo_root}/pose/annotate.cpp
                     ${kvo_root}/pose/replay.cpp ${kvo_root}/pose/trace.cpp
                     ${kvo_root}/pose/jsonvalue.cpp)
target_link_libraries(poseinfo PUBLIC posekeys)
# The analysis of many poses gives each pose's bits alone: no fused multiply-adds in either form.
set_source_files_properties(${kvo_root}/pose/poseinfo.cpp PROPERTIES COMPILE_OPTIONS
                                                                    "-ffp-contract=off")

kvo_module_ready(numeric kinematics overlaytext viewer posekeys poseinfo)
