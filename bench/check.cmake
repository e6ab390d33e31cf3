# bench_check: `kestrune check` of the packed showcase against the player's
# start-up to its first frame (bench_player's child mode), as a ratio
# measured in one run (needs a display: run it under scripts/with-display).
add_executable(bench_check bench_check.cpp bench_showcase.cpp)
kestrune_link_modules(bench_check resources)
target_compile_definitions(bench_check PRIVATE KESTRUNE_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
set_target_properties(bench_check PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/bench)
add_dependencies(bench_check bench_player kestrune)
