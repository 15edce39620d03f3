# Shared part of the mingw-w64 toolchain files: mingw-i686.cmake and mingw-x86_64.cmake set
# CMAKE_SYSTEM_PROCESSOR and QV_WIN_TRIPLO, then include this file.
#
# The libraries cross-built by scripts/windows-dependencias.sh live in the target's cache:
# $QV_WIN_CACHE when set, else ~/.cache/quiloravoda-win/<target>. Qt, libxml2, OpenSSL, zint, SQLite
# and GoogleTest are found there; everything else comes from the mingw-w64 sysroot /usr/<triple>.
set(CMAKE_SYSTEM_NAME Windows)

set(CMAKE_C_COMPILER ${QV_WIN_TRIPLO}-gcc-posix)
set(CMAKE_CXX_COMPILER ${QV_WIN_TRIPLO}-g++-posix)
set(CMAKE_RC_COMPILER ${QV_WIN_TRIPLO}-windres)

if(NOT QV_WIN_CACHE)
    if(DEFINED ENV{QV_WIN_CACHE} AND NOT "$ENV{QV_WIN_CACHE}" STREQUAL "")
        set(QV_WIN_CACHE "$ENV{QV_WIN_CACHE}")
    else()
        set(QV_WIN_CACHE "$ENV{HOME}/.cache/quiloravoda-win/${CMAKE_SYSTEM_PROCESSOR}")
    endif()
endif()
# try_compile projects see the same cache.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES QV_WIN_CACHE)

set(CMAKE_FIND_ROOT_PATH /usr/${QV_WIN_TRIPLO} ${QV_WIN_CACHE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
list(APPEND CMAKE_PREFIX_PATH ${QV_WIN_CACHE})

# Qt's build tools (moc, uic, rcc) run on the build machine: Debian's qt6-base-dev-tools.
set(QT_HOST_PATH /usr)
set(QT_HOST_PATH_CMAKE_DIR /usr/lib/x86_64-linux-gnu/cmake)

# pkg-config sees only the cache's .pc files (they carry absolute paths inside the cache).
set(ENV{PKG_CONFIG_LIBDIR} "${QV_WIN_CACHE}/lib/pkgconfig")
set(ENV{PKG_CONFIG_PATH} "")
set(ENV{PKG_CONFIG_SYSROOT_DIR} "")
