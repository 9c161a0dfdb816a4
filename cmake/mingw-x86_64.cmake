# Cross build for 64-bit Windows with MinGW-w64: the Windows test build on machines that
# cannot run 32-bit code.
set(FL_MINGW_ARCH x86_64)
set(FL_DEPS_TARGET win64)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-common.cmake)
