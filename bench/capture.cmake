# bench_capture: the packed showcase captured at 1280x720, 60 fps, H.264
# crf 18, against its two parts measured in the same run (drawing with
# read-back, and encoding frames held in memory); then PNG sequences of a
# light and a heavy shader against drawing the same frames, and their size
# against stb_image_write's. Needs a display.
if(TARGET kestrune_capture)
  add_executable(bench_capture bench_capture.cpp bench_capture_png.cpp)
  kestrune_link_modules(bench_capture capture core effects spectrum assets scripting resources sync)
  target_compile_definitions(bench_capture PRIVATE KESTRUNE_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
  set_target_properties(bench_capture PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/bench)
endif()
