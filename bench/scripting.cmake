# bench_script: the compiled-script cache and the geometry natives, each as
# a ratio against a baseline measured in the same run.
add_executable(bench_script bench_script.cpp)
kestrune_link_modules(bench_script scripting)
set_target_properties(bench_script PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/bench)
