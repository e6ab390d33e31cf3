# Cross-compiles for 64-bit Windows with Debian's MinGW-w64 (posix threads,
# so that std::thread and std::mutex work). Libraries come from the static
# prefix built by scripts/windows-deps, named by KESTRUNE_WIN_DEPS.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(KESTRUNE_WIN_TRIPLET x86_64-w64-mingw32)

set(CMAKE_C_COMPILER ${KESTRUNE_WIN_TRIPLET}-gcc-posix)
set(CMAKE_CXX_COMPILER ${KESTRUNE_WIN_TRIPLET}-g++-posix)
set(CMAKE_RC_COMPILER ${KESTRUNE_WIN_TRIPLET}-windres)
set(CMAKE_AR ${KESTRUNE_WIN_TRIPLET}-gcc-ar-posix CACHE FILEPATH "")
set(CMAKE_RANLIB ${KESTRUNE_WIN_TRIPLET}-gcc-ranlib-posix CACHE FILEPATH "")

# try_compile projects read this file again: hand them the prefix too.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES KESTRUNE_WIN_DEPS)
if(NOT KESTRUNE_WIN_DEPS AND DEFINED ENV{KESTRUNE_WIN_DEPS})
  set(KESTRUNE_WIN_DEPS $ENV{KESTRUNE_WIN_DEPS})
endif()

set(CMAKE_FIND_ROOT_PATH /usr/${KESTRUNE_WIN_TRIPLET})
if(KESTRUNE_WIN_DEPS)
  list(PREPEND CMAKE_FIND_ROOT_PATH ${KESTRUNE_WIN_DEPS})
  # Only the prefix's .pc files, never the build machine's; --static brings
  # each library's private dependencies, which a static link needs.
  set(ENV{PKG_CONFIG_LIBDIR} ${KESTRUNE_WIN_DEPS}/lib/pkgconfig)
  set(ENV{PKG_CONFIG_PATH} "")
  set(ENV{PKG_CONFIG_SYSROOT_DIR} "")
  set(PKG_CONFIG_ARGN --static)
endif()
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Self-contained programs: the C and C++ runtimes and winpthread linked in,
# so that only Windows' own DLLs remain in the import tables.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
# zlib: the static archive, not the import library beside it.
set(ZLIB_LIBRARY /usr/${KESTRUNE_WIN_TRIPLET}/lib/libz.a CACHE FILEPATH "")
set(ZLIB_INCLUDE_DIR /usr/${KESTRUNE_WIN_TRIPLET}/include CACHE PATH "")
