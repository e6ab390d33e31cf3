# The targets the modules link, for the web build (emcmake cmake
# -DKESTRUNE_WEB_DEPS=PREFIX): the prefix of scripts/web-deps for zlib,
# jsoncpp, kissfft, libsndfile and SDL2; emscripten's GLFW 3 and its GLEW
# stand-in over WebGL 2; libstb-dev's headers.
if(NOT KESTRUNE_WEB_DEPS)
  message(FATAL_ERROR "KESTRUNE_WEB_DEPS names no prefix: build it with scripts/web-deps")
endif()
set(ENV{PKG_CONFIG_LIBDIR} "${KESTRUNE_WEB_DEPS}/lib/pkgconfig")
set(ENV{PKG_CONFIG_PATH} "")
# emscripten's toolchain looks for libraries in its own sysroot only; the
# prefix's own are named by pkg-config with their full folder.
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY BOTH)
pkg_check_modules(JSONCPP REQUIRED IMPORTED_TARGET jsoncpp)
pkg_check_modules(SNDFILE REQUIRED IMPORTED_TARGET sndfile)
pkg_check_modules(SDL2 REQUIRED IMPORTED_TARGET sdl2)
pkg_check_modules(KISSFFT REQUIRED IMPORTED_TARGET kissfft-float)
pkg_check_modules(ZLIB REQUIRED IMPORTED_TARGET zlib)
# Static links want each library's own dependencies too (sndfile's mpg123
# and LAME).
foreach(package JSONCPP SNDFILE SDL2 KISSFFT ZLIB)
  set_property(TARGET PkgConfig::${package} APPEND PROPERTY INTERFACE_LINK_LIBRARIES
               ${${package}_STATIC_LDFLAGS})
endforeach()

add_library(ZLIB::ZLIB INTERFACE IMPORTED)
target_link_libraries(ZLIB::ZLIB INTERFACE PkgConfig::ZLIB)

add_library(PkgConfig::GLFW3 INTERFACE IMPORTED)
target_link_options(PkgConfig::GLFW3 INTERFACE -sUSE_GLFW=3)

add_library(OpenGL::GL INTERFACE IMPORTED)
target_link_options(OpenGL::GL INTERFACE -sMIN_WEBGL_VERSION=2 -sMAX_WEBGL_VERSION=2 -sFULL_ES3=1)

# emscripten's GL/glew.h: glewInit succeeds, the entry points are WebGL's.
add_library(PkgConfig::GLEW INTERFACE IMPORTED)

# stb_image from libstb-dev's header, compiled once as Debian's libstb is.
file(WRITE ${CMAKE_BINARY_DIR}/stb_image.c
     "#define STB_IMAGE_IMPLEMENTATION\n#include \"stb_image.h\"\n")
add_library(kestrune_stb_image STATIC ${CMAKE_BINARY_DIR}/stb_image.c)
target_include_directories(kestrune_stb_image PUBLIC /usr/include/stb)
target_compile_options(kestrune_stb_image PRIVATE -w)
add_library(PkgConfig::STB INTERFACE IMPORTED)
target_link_libraries(PkgConfig::STB INTERFACE kestrune_stb_image)
