# bench_assets: decoding through the assets against the bare decoders on the
# same bytes, as ratios measured in one run.
add_executable(bench_assets bench_assets.cpp)
kestrune_link_modules(bench_assets resources assets)
target_compile_definitions(bench_assets PRIVATE
  KESTRUNE_TESTDATA_DIR="${PROJECT_SOURCE_DIR}/tests/data")
set_target_properties(bench_assets PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/bench)
