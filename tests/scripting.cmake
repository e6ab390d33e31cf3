kestrune_add_test(scripting_unit_tests
  SOURCES
    unit/scripting_number_conversion_test.cpp
    unit/scripting_engine_test.cpp
    unit/scripting_geometry_test.cpp
    unit/scripting_watchdog_test.cpp
    unit/scripting_memory_test.cpp
  MODULES scripting)

kestrune_add_test(scripting_gl_tests
  SOURCES gl/scripting_clear_screen_test.cpp
  MODULES scripting
  LIBS PkgConfig::GLFW3)
