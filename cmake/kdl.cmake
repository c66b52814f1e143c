# SPDX-License-Identifier: MIT
# Orocos KDL (Debian: liborocos-kdl-dev), the independent kinematics that the tests and the
# benchmarks compare ours with, as the imported target PkgConfig::KDL. Every user includes this
# file; the first inclusion looks KDL up, for the whole build, and requires it. The top
# CMakeLists.txt includes it first with kvo_kdl_optional set, to learn whether the tests and
# benchmarks can be built: a missing KDL then only leaves KDL_FOUND false, and a later inclusion
# fails. The programs never link it.
if(NOT TARGET PkgConfig::KDL)
  find_package(PkgConfig REQUIRED)
  pkg_check_modules(KDL QUIET IMPORTED_TARGET GLOBAL orocos-kdl)
  if(NOT KDL_FOUND AND NOT kvo_kdl_optional)
    message(FATAL_ERROR "Orocos KDL (pkg-config orocos-kdl) not found: the tests and the "
                        "benchmarks compare with it (Debian package liborocos-kdl-dev)")
  endif()
endif()
