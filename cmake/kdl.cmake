# SPDX-License-Identifier: MIT
# Orocos KDL (Debian: liborocos-kdl-dev), the independent kinematics that the tests and the
# benchmarks compare ours with, as the imported target PkgConfig::KDL. Every user includes this
# file; the first inclusion looks KDL up, for the whole build. The programs never link it.
if(NOT TARGET PkgConfig::KDL)
  find_package(PkgConfig REQUIRED)
  pkg_check_modules(KDL REQUIRED IMPORTED_TARGET GLOBAL orocos-kdl)
endif()
