# `kestrune capture` end to end: the real binary on a private Xvfb, its
# output decoded again with FFmpeg's libraries.
pkg_check_modules(TEST_LIBAV REQUIRED IMPORTED_TARGET libavformat libavcodec libswscale libavutil)
kestrune_add_test(capture_tests
  SOURCES
    e2e/e2e_support.cpp
    gl/dialog_button.cpp
    e2e/e2e_demo.cpp
    capture/media_probe.cpp
    capture/capture_demo.cpp
    capture/capture_run_test.cpp
    capture/windows_capture_test.cpp
    capture/sync_capture_test.cpp
    capture/sync_rules_test.cpp
    capture/spectrum_capture_test.cpp
    capture/layer_size_capture_test.cpp
  MODULES resources sync
  LIBS PkgConfig::TEST_LIBAV PkgConfig::SNDFILE)
if(TARGET kestrune)
  add_dependencies(capture_tests kestrune kestrune-pack)
endif()
