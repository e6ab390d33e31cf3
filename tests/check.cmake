# The demo checker: its description checks over the robustness mutations (no
# display needed), and `kestrune check` end to end over a table of broken
# demos, the showcase loose and packed, and the JSON report (run under
# scripts/with-display, so that shaders are compiled).
kestrune_add_test(check_unit_tests
  SOURCES
    unit/check_description_robustness_test.cpp
    unit/description_mutations.cpp
  MODULES check gles core effects spectrum assets scripting resources sync)

kestrune_add_test(check_e2e_tests
  SOURCES
    e2e/check_demo_test.cpp
  MODULES resources
  LIBS PkgConfig::JSONCPP)
if(TARGET kestrune)
  add_dependencies(check_e2e_tests kestrune)
endif()
