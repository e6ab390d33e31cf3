# libFuzzer targets (clang only), each run for a bounded time as a test.
# They compile the resource sources themselves so that libFuzzer's coverage
# instrumentation reaches the code under test.
if(NOT KESTRUNE_FUZZ)
  return()
endif()

get_target_property(fuzz_resource_sources kestrune_resources SOURCES)
get_target_property(fuzz_resource_dir kestrune_resources SOURCE_DIR)
list(TRANSFORM fuzz_resource_sources PREPEND ${fuzz_resource_dir}/)

function(kestrune_add_fuzzer name)
  add_executable(${name} fuzz/${name}.cpp ${fuzz_resource_sources})
  target_compile_options(${name} PRIVATE -fsanitize=fuzzer)
  target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  target_link_libraries(${name} PRIVATE kestrune_resources_deps)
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
