# libFuzzer targets (clang only), each run for a bounded time as a test.
# They compile the resource sources themselves so that libFuzzer's coverage
# instrumentation reaches the code under test.
if(NOT KESTRUNE_FUZZ)
  return()
endif()

get_target_property(fuzz_resource_sources kestrune_resources SOURCES)
get_target_property(fuzz_resource_dir kestrune_resources SOURCE_DIR)
list(TRANSFORM fuzz_resource_sources PREPEND ${fuzz_resource_dir}/)

# kestrune_add_fuzzer(NAME [MODULES module...]): the resource sources, or
# those of the given modules.
function(kestrune_add_fuzzer name)
  cmake_parse_arguments(F "" "" "MODULES" ${ARGN})
  set(sources ${fuzz_resource_sources})
  set(deps kestrune_resources_deps)
  if(F_MODULES)
    set(sources)
    set(deps)
    foreach(module IN LISTS F_MODULES)
      get_target_property(module_sources kestrune_${module} SOURCES)
      get_target_property(module_dir kestrune_${module} SOURCE_DIR)
      list(TRANSFORM module_sources PREPEND ${module_dir}/)
      list(APPEND sources ${module_sources})
      list(APPEND deps kestrune_${module}_deps)
    endforeach()
  endif()
  add_executable(${name} fuzz/${name}.cpp ${sources})
  target_compile_options(${name} PRIVATE -fsanitize=fuzzer)
  target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  target_link_libraries(${name} PRIVATE ${deps})
  # New inputs go to a scratch corpus in the build tree; the seeds stay as
  # committed.
  set(scratch ${CMAKE_CURRENT_BINARY_DIR}/fuzz-corpus/${name})
  file(MAKE_DIRECTORY ${scratch})
  add_test(NAME ${name}
    COMMAND ${name} -max_total_time=60 -close_fd_mask=1 -print_final_stats=1
            ${scratch} ${CMAKE_CURRENT_SOURCE_DIR}/fuzz/corpus/${name})
  set_tests_properties(${name} PROPERTIES
    TIMEOUT 240
    ENVIRONMENT "LSAN_OPTIONS=suppressions=${KESTRUNE_LSAN_SUPPRESSIONS}:print_suppressions=0")
endfunction()

kestrune_add_fuzzer(fuzz_archive_open)
kestrune_add_fuzzer(fuzz_include_expansion)
# The description checker reaches through the player's readers and effects.
if(TARGET kestrune_check)
  kestrune_add_fuzzer(fuzz_check_description
    MODULES resources sync scripting assets effects spectrum core gles check)
endif()
# The sync editor's command reader: the sync sources alone.
kestrune_add_fuzzer(fuzz_sync_commands MODULES resources sync)
