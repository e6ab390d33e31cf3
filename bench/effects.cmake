# bench_effects: effect frames against minimal GL loops drawing the same
# things, as ratios measured in one run (needs a display: run it under
# scripts/with-display).
add_executable(bench_effects bench_effects.cpp)
kestrune_link_modules(bench_effects core sync effects spectrum assets scripting resources)
target_link_libraries(bench_effects PRIVATE PkgConfig::GLFW3)
set_target_properties(bench_effects PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/bench)
