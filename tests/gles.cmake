# The WebGL 2 rewrite and translation of shaders (Debian's glslang and
# SPIRV-Cross tools).
kestrune_add_test(gles_unit_tests
  SOURCES unit/gles_translation_test.cpp
  MODULES resources scripting assets effects spectrum gles)

