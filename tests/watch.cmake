# Watch mode: the file watchers and the change batches on real files (no
# display), and the real player's watch command end to end on Xvfb.
kestrune_add_test(watch_unit_tests
  SOURCES unit/watch_file_watcher_test.cpp unit/watch_sync_address_test.cpp
    unit/resources_test_support.cpp unit/watch_track_panel_keys_test.cpp
  MODULES watch check gles core effects spectrum assets scripting resources sync
  LIBS ZLIB::ZLIB)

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
if(TARGET kestrune-pack)
  add_dependencies(watch_e2e_tests kestrune-pack)
endif()

# The sync editor's link end to end: an editor stand-in on a loopback port
# and the real binary; the saved tracks captured and decoded again.
pkg_check_modules(SYNC_EDITOR_TEST_LIBAV REQUIRED IMPORTED_TARGET libavformat libavcodec libswscale libavutil)
kestrune_add_test(sync_editor_tests
  SOURCES
    e2e/e2e_support.cpp
    gl/dialog_button.cpp
    e2e/e2e_demo.cpp
    capture/media_probe.cpp
    e2e/sync_editor_test.cpp
  MODULES resources sync
  LIBS PkgConfig::SYNC_EDITOR_TEST_LIBAV)
if(TARGET kestrune)
  add_dependencies(sync_editor_tests kestrune)
endif()

# Watch's frames against capture's frames of the same demo (both the real
# binary; the capture's PNG frames decoded again with FFmpeg's libraries).
if("capture" IN_LIST KESTRUNE_MODULES)
  kestrune_add_test(watch_picture_tests
    SOURCES
      e2e/e2e_support.cpp
      gl/dialog_button.cpp
      e2e/e2e_demo.cpp
      capture/media_probe.cpp
      e2e/watch_picture_test.cpp
    MODULES resources sync
    LIBS PkgConfig::SYNC_EDITOR_TEST_LIBAV)
  if(TARGET kestrune)
    add_dependencies(watch_picture_tests kestrune)
  endif()
endif()

# The track panel end to end: keys typed into the real binary, its saved
# files decoded, and a capture of them.
pkg_check_modules(TRACK_PANEL_TEST_LIBAV REQUIRED IMPORTED_TARGET libavformat libavcodec libswscale libavutil)
pkg_check_modules(TRACK_PANEL_TEST_X11 REQUIRED IMPORTED_TARGET x11)
kestrune_add_test(track_panel_tests
  SOURCES
    e2e/e2e_support.cpp
    gl/dialog_button.cpp
    e2e/e2e_demo.cpp
    e2e/x_close_request.cpp
    e2e/x_cover_window.cpp
    capture/media_probe.cpp
    e2e/watch_track_panel_test.cpp
  MODULES resources sync
  LIBS PkgConfig::TRACK_PANEL_TEST_LIBAV PkgConfig::TRACK_PANEL_TEST_X11)
if(TARGET kestrune)
  add_dependencies(track_panel_tests kestrune)
endif()

# Presenting a part of the window alone: X's GLX only.
if(CMAKE_SYSTEM_NAME STREQUAL "Linux")
  kestrune_add_test(watch_area_presenter_tests
    SOURCES gl/watch_area_presenter_test.cpp
    MODULES watch check gles core effects spectrum assets scripting resources sync
    LIBS PkgConfig::TRACK_PANEL_TEST_X11)
endif()
