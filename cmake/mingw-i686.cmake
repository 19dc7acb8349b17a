# 32-bit Windows: the shipped executable.
set(VANTOREL_MINGW_ARCH i686)
include(${CMAKE_CURRENT_LIST_DIR}/mingw.cmake)
