# Every bench executable goes to ${PROJECT_BINARY_DIR}/bench, where
# scripts/run-benchmarks finds it.
add_executable(bench_archive bench_archive.cpp)
kestrune_link_modules(bench_archive resources)
set_target_properties(bench_archive PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/bench)
