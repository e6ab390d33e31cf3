#pragma once
// bench_capture's PNG part: for a light and a heavy shader at 640x360,
// 120 frames at 60 fps, the PNG sequence capture against drawing and
// reading back the same frames without writing them, and the bytes per
// frame against stb_image_write's for the same frames.

#include <filesystem>

// Works under `root` (made and left for the caller to remove); false if a
// capture failed.
bool bench_png_captures(const std::filesystem::path& root);
