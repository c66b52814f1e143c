# SPDX-License-Identifier: MIT
# AddressSanitizer and UndefinedBehaviorSanitizer on every target of the project (-DKVO_SANITIZE=ON).
# Included before the first target, so the directory-wide options below reach every library,
# program and test. Pair it with RelWithDebInfo or Debug: LTO is only applied to Release builds.
option(KVO_SANITIZE "Build every target with AddressSanitizer and UndefinedBehaviorSanitizer" OFF)

if(KVO_SANITIZE)
  if(NOT CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
    message(FATAL_ERROR "KVO_SANITIZE needs GCC or Clang (compiler: ${CMAKE_CXX_COMPILER_ID})")
  endif()
  # Any finding ends the process with an error: no report is merely printed and skipped.
  set(kvo_sanitize_flags -fsanitize=address,undefined -fno-sanitize-recover=all
                         -fno-omit-frame-pointer)
  add_compile_options(${kvo_sanitize_flags})
  add_link_options(${kvo_sanitize_flags})

  # At exit freeglut closes the X display and Mesa unloads its GL driver before LeakSanitizer
  # runs; the driver's allocations then show up from "<unknown module>" and no suppression can
  # name them. This object makes dlclose a no-op in every sanitized program, so each library stays
  # mapped until the leak check and tests/lsan.supp can suppress by library name. It must be
  # part of the executable itself (exported, so the GL libraries bind to it before libc).
  add_library(kvo_keep_dsos OBJECT ${CMAKE_CURRENT_LIST_DIR}/keep_dsos.cpp)
  link_libraries(kvo_keep_dsos)
  add_link_options(LINKER:--export-dynamic-symbol=dlclose)
endif()
