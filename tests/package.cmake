# The man pages built from docs/man against the programs' --help.
if(TARGET kestrune AND TARGET kestrune-pack)
  add_test(NAME man_pages_match_help
    COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/package/man_pages_test
      $<TARGET_FILE:kestrune> $<TARGET_FILE:kestrune-pack> ${PROJECT_BINARY_DIR}/man)
endif()
