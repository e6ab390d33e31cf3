# bench_watch: watch mode's reload latency, the overlay's cost and the drift
# from the music (needs a display: run it under scripts/with-display). It
# draws the showcase's tunnel, read from the source tree.
add_executable(bench_watch bench_watch.cpp)
kestrune_link_modules(bench_watch watch check gles core effects spectrum assets scripting resources sync)
set_target_properties(bench_watch PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/bench)
target_compile_definitions(bench_watch PRIVATE KESTRUNE_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
