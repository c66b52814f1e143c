# SPDX-License-Identifier: MIT
# Writes OUT, the header that gives the Python module its build id (kvo.build_id): the version,
# the source commit (git describe of SOURCE, "+" when the tree differs from it; "no commit" out of
# a checkout) and the build's options (OPTIONS). Run at every build (cmake -P), it rewrites OUT
# only when the text changes, so that nothing is compiled again for nothing.
set(commit "no commit")
find_package(Git QUIET)
if(GIT_FOUND AND EXISTS "${SOURCE}/.git")
  execute_process(COMMAND "${GIT_EXECUTABLE}" -C "${SOURCE}" rev-parse --short=12 HEAD
                  OUTPUT_VARIABLE head OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE failed
                  ERROR_QUIET)
  if(NOT failed AND head)
    set(commit "${head}")
    execute_process(COMMAND "${GIT_EXECUTABLE}" -C "${SOURCE}" status --porcelain
                            --untracked-files=no
                    OUTPUT_VARIABLE changes OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
    if(changes)
      string(APPEND commit "+")
    endif()
  endif()
endif()
set(text "// Written by cmake/buildid.cmake at every build.\n#define KVO_BUILD_ID \"${VERSION} ${commit} ${OPTIONS}\"\n")
if(EXISTS "${OUT}")
  file(READ "${OUT}" old)
endif()
if(NOT old STREQUAL text)
  file(WRITE "${OUT}" "${text}")
endif()
