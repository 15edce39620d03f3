# CMake toolchain for x86_64 Windows programs built with mingw-w64 (posix threads); see mingw-comum.cmake.
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(QV_WIN_TRIPLO x86_64-w64-mingw32)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-comum.cmake)
