# CMake toolchain for i686 Windows programs built with mingw-w64 (posix threads); see mingw-comum.cmake.
set(CMAKE_SYSTEM_PROCESSOR i686)
set(QV_WIN_TRIPLO i686-w64-mingw32)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-comum.cmake)
