# Watch mode: the file watchers and the change batches on real files (no
# display), and the real player's watch command end to end on Xvfb.
kestrune_add_test(watch_unit_tests
  SOURCES unit/watch_file_watcher_test.cpp
  MODULES watch check core effects assets scripting resources sync)

kestrune_add_test(watch_e2e_tests
  SOURCES
    e2e/e2e_support.cpp
    gl/dialog_button.cpp
    e2e/e2e_demo.cpp
    e2e/watch_reload_test.cpp
    e2e/watch_transport_test.cpp
  MODULES resources sync)
if(TARGET kestrune)
  add_dependencies(watch_e2e_tests kestrune)
endif()
