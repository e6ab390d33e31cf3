# bench_script: the compiled-script cache and the geometry natives, each as
# a ratio against a baseline measured in the same run.
add_executable(bench_script bench_script.cpp)
kestrune_link_modules(bench_script scripting)
set_target_properties(bench_script PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/bench)

# bench_script_hook: the same scripts with our Duktape (its interrupt hook on)
# and with Debian's shared libduktape, measured in one run. The baseline is
# the scripting module's own sources built a second time, against the shared
# library's headers only; it is not named bench_* since the benchmark runs it.
pkg_check_modules(SHARED_DUKTAPE QUIET IMPORTED_TARGET duktape)
if(SHARED_DUKTAPE_FOUND AND NOT WIN32)
  get_target_property(scripting_sources kestrune_scripting SOURCES)
  list(TRANSFORM scripting_sources PREPEND ${PROJECT_SOURCE_DIR}/src/scripting/)
  add_executable(script_hook_baseline bench_script_hook.cpp ${scripting_sources})
  target_include_directories(script_hook_baseline PRIVATE ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(script_hook_baseline PRIVATE PkgConfig::SHARED_DUKTAPE OpenGL::GL)

  add_executable(bench_script_hook bench_script_hook.cpp)
  kestrune_link_modules(bench_script_hook scripting)
  target_compile_definitions(bench_script_hook PRIVATE
    KESTRUNE_SCRIPT_HOOK_BASELINE="$<TARGET_FILE:script_hook_baseline>")
  add_dependencies(bench_script_hook script_hook_baseline)
  set_target_properties(bench_script_hook script_hook_baseline PROPERTIES
    RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/bench)
endif()
