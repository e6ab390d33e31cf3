# The sanitized build's own check: LeakSanitizer, set up as for every test
# program, still reports a leak of ours (and only ours) from a program that
# has used the GL driver.
if(NOT KESTRUNE_SANITIZE)
  return()
endif()

add_executable(leak_probe sanitizer/leak_probe.cpp ${CMAKE_CURRENT_SOURCE_DIR}/test_defaults.cpp)
target_compile_definitions(leak_probe PRIVATE KESTRUNE_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
target_link_libraries(leak_probe PRIVATE PkgConfig::GLFW3 OpenGL::GL)

kestrune_add_test(sanitizer_tests SOURCES sanitizer/leak_report_test.cpp)
target_compile_definitions(sanitizer_tests PRIVATE KESTRUNE_LEAK_PROBE="$<TARGET_FILE:leak_probe>")
add_dependencies(sanitizer_tests leak_probe)
