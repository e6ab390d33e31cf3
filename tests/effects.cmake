kestrune_add_test(effects_gl_tests
  SOURCES
    gl/gl_test_context.cpp
    gl/effects_test_support.cpp
    gl/effects_single_shader_test.cpp
    gl/effects_geometry_test.cpp
    gl/effects_layers_test.cpp
    gl/effects_warm_up_test.cpp
    gl/effects_track_uniforms_test.cpp
  MODULES resources scripting assets effects spectrum
  LIBS PkgConfig::GLFW3)

kestrune_add_test(effects_unit_tests
  SOURCES unit/effects_shader_log_test.cpp
  MODULES resources scripting assets effects spectrum)
