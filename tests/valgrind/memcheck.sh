# SPDX-License-Identifier: MIT
# Sourced by session.sh and control.sh: memcheck's options, the same for both.
# --keep-debuginfo keeps the GL driver's file name on its frames after it is unloaded at exit, so
# that the suppressions can name it; leaks are reported when definite and count as errors.
MEMCHECK=(valgrind --tool=memcheck --error-exitcode=99 --track-origins=yes --num-callers=40
          --keep-debuginfo=yes --leak-check=full --show-leak-kinds=definite,indirect
          --errors-for-leak-kinds=definite --gen-suppressions=all
          --suppressions="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)/kvo.supp")
# Software rendering: llvmpipe, whose threads and JIT memcheck follows well enough.
export LIBGL_ALWAYS_SOFTWARE=1
