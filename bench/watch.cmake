# bench_watch: watch mode's reload latency against compiling the shader
# alone (needs a display: run it under scripts/with-display).
add_executable(bench_watch bench_watch.cpp)
kestrune_link_modules(bench_watch watch core effects assets scripting resources)
set_target_properties(bench_watch PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/bench)
