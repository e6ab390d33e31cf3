# The real player end to end: each test runs build/kestrune (or the player
# named in KESTRUNE_E2E_PLAYER, see scripts/test-windows) in a temporary
# working folder on a private Xvfb display.
kestrune_add_test(e2e_player_tests
  SOURCES
    e2e/e2e_support.cpp
    gl/dialog_button.cpp
    e2e/e2e_demo.cpp
    e2e/player_run_test.cpp
    e2e/player_failure_test.cpp
    e2e/player_archive_test.cpp
    e2e/cli_test.cpp
    e2e/player_signal_test.cpp
    e2e/player_script_timeout_test.cpp
    e2e/windows_programs_test.cpp
  MODULES resources)
if(TARGET kestrune)
  add_dependencies(e2e_player_tests kestrune)
endif()
if(TARGET kestrune-pack)
  add_dependencies(e2e_player_tests kestrune-pack)
endif()
