kestrune_add_test(resources_unit_tests
  SOURCES
    unit/resources_test_support.cpp
    unit/resources_archive_test.cpp
    unit/resources_reader_test.cpp
    unit/resources_include_test.cpp
    unit/resources_error_box_test.cpp
    unit/resources_pack_test.cpp
  MODULES resources
  LIBS ZLIB::ZLIB)
if(TARGET kestrune-pack)
  add_dependencies(resources_unit_tests kestrune-pack)
endif()

kestrune_add_test(resources_error_box_tests
  SOURCES gl/error_box_test.cpp gl/dialog_button.cpp
  MODULES resources)
