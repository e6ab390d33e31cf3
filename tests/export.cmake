# export-web and check --web end to end, with Debian's shader tools.
kestrune_add_test(export_web_e2e_tests
  SOURCES
    e2e/e2e_support.cpp
    gl/dialog_button.cpp
    e2e/export_web_test.cpp
  MODULES resources)
if(TARGET kestrune)
  add_dependencies(export_web_e2e_tests kestrune)
endif()
