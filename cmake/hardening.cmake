# SPDX-License-Identifier: MIT
# The hardening a distribution builds its packages with: the C library's checked string and
# print functions where the compiler knows the buffer sizes (needs optimisation, so not in Debug
# builds; undefined first, for compilers that set a level of their own), and every symbol bound at
# start-up so the relocations can be read-only afterwards.
# Left out of sanitized builds, whose own checks replace the checked functions.
if(NOT KVO_SANITIZE AND CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
  add_compile_options(
    "$<$<OR:$<CONFIG:Release>,$<CONFIG:RelWithDebInfo>,$<CONFIG:MinSizeRel>>:-U_FORTIFY_SOURCE;-D_FORTIFY_SOURCE=2>")
  add_link_options(LINKER:-z,relro LINKER:-z,now)
endif()
