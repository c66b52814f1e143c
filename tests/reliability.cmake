# SPDX-License-Identifier: MIT
# Reliability of the running program. soak: a long random session through the real callbacks in
# one process (also run by the sanitized build). heap: no allocation by our code while the
# callbacks handle keys, menu choices and frames. valgrind: memcheck over a scripted session of
# the program itself, driven with X events (not in the sanitized build: the two do not mix).
add_executable(soak_test ${CMAKE_CURRENT_LIST_DIR}/soak_test.cpp)   # own main: GLUT needs argv
target_link_libraries(soak_test PRIVATE app GTest::gtest ${CMAKE_DL_LIBS})
add_test(NAME soak COMMAND ${CMAKE_CURRENT_LIST_DIR}/with-xvfb.sh $<TARGET_FILE:soak_test>)
set_tests_properties(soak PROPERTIES LABELS "soak;gl" TIMEOUT 900)

if(NOT KVO_SANITIZE)
  add_test(NAME valgrind
           COMMAND ${CMAKE_CURRENT_LIST_DIR}/with-xvfb.sh bash
                   ${CMAKE_CURRENT_LIST_DIR}/valgrind/session.sh $<TARGET_FILE:kvo_visu>
                   ${CMAKE_CURRENT_BINARY_DIR}/memcheck.log)
  set_tests_properties(valgrind PROPERTIES LABELS "valgrind;e2e" TIMEOUT 600)
endif()

# The allocation counter is a shared library of its own, linked before the C and C++ runtimes, so
# that its malloc and operator new stand in front of theirs for every object of the process. In
# the sanitized build it hooks into the sanitizer's allocator instead, which needs the runtime as
# a library of its own (GCC's libasan.so; clang links it into the program, where its frames would
# pass for ours).
find_package(X11 REQUIRED)
if(NOT KVO_SANITIZE OR CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  add_library(heapcount SHARED ${CMAKE_CURRENT_LIST_DIR}/heap_count.cpp)
  target_link_libraries(heapcount PRIVATE ${CMAKE_DL_LIBS})
  add_executable(heap_test ${CMAKE_CURRENT_LIST_DIR}/heap_test.cpp)
  target_link_libraries(heap_test PRIVATE heapcount app GTest::gtest X11::X11 ${CMAKE_DL_LIBS})
  add_test(NAME heap COMMAND ${CMAKE_CURRENT_LIST_DIR}/with-xvfb.sh $<TARGET_FILE:heap_test>)
  set_tests_properties(heap PROPERTIES LABELS "heap;gl" TIMEOUT 300)
endif()

# The memcheck session's positive control: a program with three faults of ours under freeglut's
# and the driver's frames, which memcheck with the same suppressions must report.
if(NOT KVO_SANITIZE)
  add_executable(memcheck_control ${CMAKE_CURRENT_LIST_DIR}/valgrind/control.cpp)
  target_link_libraries(memcheck_control PRIVATE app)
  add_test(NAME valgrind_control
           COMMAND ${CMAKE_CURRENT_LIST_DIR}/with-xvfb.sh bash
                   ${CMAKE_CURRENT_LIST_DIR}/valgrind/control.sh $<TARGET_FILE:memcheck_control>
                   ${CMAKE_CURRENT_BINARY_DIR}/memcheck-control.log)
  set_tests_properties(valgrind_control PROPERTIES LABELS "valgrind" TIMEOUT 400)
endif()
