# The player core: reading descriptions (no display needed).
kestrune_add_test(core_unit_tests
  SOURCES
    unit/core_description_test.cpp
    unit/core_description_robustness_test.cpp
    unit/description_mutations.cpp
    unit/core_flow_item_test.cpp
    unit/core_json_text_test.cpp
  MODULES core effects spectrum assets scripting resources sync)

# The engine's time line in a GL context (needs a display): frames at
# stepped times, and seeking.
kestrune_add_test(core_gl_tests
  SOURCES gl/gl_test_context.cpp gl/core_time_line_test.cpp gl/core_seek_test.cpp
    gl/core_reload_test.cpp gl/core_spectrum_test.cpp
  MODULES core effects spectrum assets scripting resources sync
  LIBS PkgConfig::GLFW3)
