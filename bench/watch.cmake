# bench_watch: watch mode's reload latency, the overlay's cost and the drift
# from the music (needs a display: run it under scripts/with-display). It
# draws the showcase's tunnel, read from the source tree.
add_executable(bench_watch bench_watch.cpp bench_demo_files.cpp)
kestrune_link_modules(bench_watch watch check gles core effects spectrum assets scripting resources sync)
set_target_properties(bench_watch PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/bench)
target_compile_definitions(bench_watch PRIVATE KESTRUNE_SOURCE_DIR="${PROJECT_SOURCE_DIR}")

# bench_sync_flood: the worst watch frame while a flood of sync editor keys
# arrives, in three orders of rows, against the base frame (needs a display).
add_executable(bench_sync_flood bench_sync_flood.cpp bench_demo_files.cpp)
kestrune_link_modules(bench_sync_flood watch check gles core effects spectrum assets scripting resources sync)
find_package(Threads REQUIRED)
target_link_libraries(bench_sync_flood PRIVATE Threads::Threads)
set_target_properties(bench_sync_flood PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/bench)
