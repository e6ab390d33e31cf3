# bench_script: the compiled-script cache and the geometry natives, each as
# a ratio against a baseline measured in the same run.
add_executable(bench_script bench_script.cpp)
kestrune_link_modules(bench_script scripting)
set_target_properties(bench_script PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/bench)

# bench_script_hook: the same scripts with our Duktape (its interrupt hook on)
# against two baselines measured in the same run: Debian's shared libduktape,
# and our own build of the same source without the hook (the hook's own
# cost, with every other build flag equal). Each baseline is the scripting
# module's sources built a second time against that engine's headers only;
# they are not named bench_* since the benchmark runs them.
pkg_check_modules(SHARED_DUKTAPE QUIET IMPORTED_TARGET duktape)
if(SHARED_DUKTAPE_FOUND AND NOT WIN32)
  get_target_property(scripting_sources kestrune_scripting SOURCES)
  list(TRANSFORM scripting_sources PREPEND ${PROJECT_SOURCE_DIR}/src/scripting/)
  kestrune_duktape_library(kestrune_duktape_unhooked duktape-unhooked)
  foreach(baseline IN ITEMS shared unhooked)
    add_executable(script_hook_${baseline} bench_script_hook.cpp ${scripting_sources})
    target_include_directories(script_hook_${baseline} PRIVATE ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(script_hook_${baseline} PRIVATE OpenGL::GL)
  endforeach()
  target_link_libraries(script_hook_shared PRIVATE PkgConfig::SHARED_DUKTAPE)
  target_link_libraries(script_hook_unhooked PRIVATE kestrune_duktape_unhooked)

  add_executable(bench_script_hook bench_script_hook.cpp)
  kestrune_link_modules(bench_script_hook scripting)
  target_compile_definitions(bench_script_hook PRIVATE
    KESTRUNE_SCRIPT_HOOK_SHARED="$<TARGET_FILE:script_hook_shared>"
    KESTRUNE_SCRIPT_HOOK_UNHOOKED="$<TARGET_FILE:script_hook_unhooked>")
  add_dependencies(bench_script_hook script_hook_shared script_hook_unhooked)
  set_target_properties(bench_script_hook script_hook_shared script_hook_unhooked PROPERTIES
    RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/bench)
endif()
