# 64-bit Windows: the same program, run under wine64 by the tests.
set(VANTOREL_MINGW_ARCH x86_64)
include(${CMAKE_CURRENT_LIST_DIR}/mingw.cmake)
