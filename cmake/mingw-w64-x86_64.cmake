# Cross build for 64-bit Windows with Debian's mingw-w64 (posix threads, so
# std::thread and std::mutex work), tests run under wine64:
#   cmake -S . -B build-mingw -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake
# Without a Windows interpreter to link against, this build makes the pure C++
# cores and their GoogleTest binaries only (QV_BUILD_MODULES is OFF).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(QV_MINGW_TRIPLE x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${QV_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${QV_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${QV_MINGW_TRIPLE}-windres)

# Libraries and packages come from the mingw-w64 tree only, never the host's.
set(CMAKE_FIND_ROOT_PATH /usr/${QV_MINGW_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Test binaries carry their own C++ runtime and threads, so wine needs no
# mingw DLLs on its path.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")

# GoogleTest is built from the sources Debian's googletest package ships.
set(QV_GTEST_SOURCE_DIR /usr/src/googletest CACHE PATH "GoogleTest sources built for the target")

# CTest runs the test binaries through wine64, in a wine prefix of this build
# folder, quietly, without the first-start prompts for Mono and Gecko.
# Besides its prefix, wine writes into the user's home and XDG folders (menu
# entries and file types from winemenubuilder, caches; the prefix's Desktop
# and Documents are links to the home) and puts its server's folder in
# TMPDIR: all of them are set to a home of the build folder's own, whatever
# the caller's environment says, so that a run writes nothing outside it.
# winemenubuilder, which only makes desktop entries, does not run at all.
find_program(QV_WINE64 NAMES wine64 PATHS /usr/lib/wine NO_DEFAULT_PATH)
find_program(QV_WINE64 NAMES wine64)
if(QV_WINE64)
  set(QV_WINEPREFIX ${CMAKE_BINARY_DIR}/wine/prefix)
  set(QV_WINE_HOME ${CMAKE_BINARY_DIR}/wine/home)
  set(CMAKE_CROSSCOMPILING_EMULATOR
      ${CMAKE_COMMAND} -E env WINEPREFIX=${QV_WINEPREFIX} WINEDEBUG=-all
      WINEDLLOVERRIDES=mscoree,mshtml,winemenubuilder.exe=
      HOME=${QV_WINE_HOME} XDG_CONFIG_HOME=${QV_WINE_HOME}/.config XDG_DATA_HOME=${QV_WINE_HOME}/.local/share
      XDG_STATE_HOME=${QV_WINE_HOME}/.local/state XDG_CACHE_HOME=${QV_WINE_HOME}/.cache TMPDIR=${QV_WINE_HOME}/tmp
      ${QV_WINE64})
endif()
