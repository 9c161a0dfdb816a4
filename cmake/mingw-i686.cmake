# Cross build for 32-bit Windows with MinGW-w64 (posix thread model), linked statically.
set(FL_MINGW_ARCH i686)
set(FL_DEPS_TARGET win32)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-common.cmake)
