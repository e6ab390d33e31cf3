# bench_player: the player's start-up and steady frames against minimal GLFW
# programs, as ratios measured in one run (needs a display: run it under
# scripts/with-display).
add_executable(bench_player bench_player.cpp bench_player_children.cpp bench_player_minimal.cpp
  bench_showcase.cpp)
kestrune_link_modules(bench_player core effects spectrum assets scripting resources sync)
target_link_libraries(bench_player PRIVATE PkgConfig::GLFW3 PkgConfig::GLEW OpenGL::GL)
target_compile_definitions(bench_player PRIVATE KESTRUNE_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
                                               KESTRUNE_BINARY_DIR="${PROJECT_BINARY_DIR}")
# It times the real player binary.
add_dependencies(bench_player kestrune)
set_target_properties(bench_player PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/bench)

# bench_scene_changes: the worst frame around each scene change of the packed
# showcase against the median frame (needs a display: run it under
# scripts/with-display).
add_executable(bench_scene_changes bench_scene_changes.cpp bench_showcase.cpp)
kestrune_link_modules(bench_scene_changes core sync effects spectrum assets scripting resources)
target_compile_definitions(bench_scene_changes PRIVATE KESTRUNE_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
set_target_properties(bench_scene_changes PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/bench)

# frame_step_costs: the engine's CPU time per frame step of the packed
# showcase, the native half of the web benchmark (bench/web/bench_web.js),
# which gives the ratio; it lives apart from the bench_* programs, which
# each print their own.
add_executable(frame_step_costs frame_step_costs.cpp frame_step_timing.cpp bench_showcase.cpp)
kestrune_link_modules(frame_step_costs core sync effects spectrum assets scripting resources)
target_compile_definitions(frame_step_costs PRIVATE KESTRUNE_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
set_target_properties(frame_step_costs PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/bench-web)
