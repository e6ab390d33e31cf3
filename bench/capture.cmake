# bench_capture: the packed showcase captured at 1280x720, 60 fps, H.264
# crf 18, against its two parts measured in the same run (drawing with
# read-back, and encoding frames held in memory). Needs a display.
if(TARGET kestrune_capture)
  add_executable(bench_capture bench_capture.cpp)
  kestrune_link_modules(bench_capture capture core effects spectrum assets scripting resources sync)
  target_compile_definitions(bench_capture PRIVATE KESTRUNE_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
  set_target_properties(bench_capture PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/bench)
endif()
