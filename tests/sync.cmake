kestrune_add_test(sync_unit_tests
  SOURCES
    unit/resources_test_support.cpp
    unit/sync_track_test.cpp
    unit/sync_files_test.cpp
    unit/sync_command_reader_test.cpp
    unit/sync_edit_model_test.cpp
  MODULES resources sync
  LIBS ZLIB::ZLIB)

# The GLSL names the checker warns about, against the driver's compiler.
kestrune_add_test(sync_gl_tests
  SOURCES
    gl/gl_test_context.cpp
    gl/sync_glsl_names_test.cpp
  MODULES resources sync
  LIBS PkgConfig::GLFW3 PkgConfig::GLEW OpenGL::GL)
