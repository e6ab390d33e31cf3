#pragma once
// Shared support for tests that draw: a hidden GLFW window with an OpenGL
// 4.2 core context and GLEW loaded, pixel read-back, GL error checks and a
// temporary working directory for the resources a test writes.

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include <GL/glew.h>

struct GLFWwindow;

// One window for the whole test program, created on first use.
class gl_test_context {
public:
  // The context, made current; null (with the reason in `error`) when no
  // display or no GL 4.2 core context is available.
  static gl_test_context* get(std::string* error = nullptr);

  int width() const { return window_width; }
  int height() const { return window_height; }
  GLFWwindow* window() const { return handle; }

private:
  gl_test_context() = default;
  bool create(std::string& error);

  GLFWwindow* handle = nullptr;
  int window_width = 64;
  int window_height = 64;
};

struct rgb_pixel {
  int r = 0;
  int g = 0;
  int b = 0;
};

// The colour of the pixel in column x and row y counted from the top of the
// framebuffer bound for reading (the window by default).
rgb_pixel read_pixel(int x, int y_from_top);
// True when every channel differs by at most `tolerance`.
bool near_colour(const rgb_pixel& pixel, int r, int g, int b, int tolerance = 3);
std::string describe(const rgb_pixel& pixel);
// The pending GL errors, joined ("" when none), which clears them.
std::string take_gl_errors();
// Clears the window framebuffer to the given colour.
void clear_window(float r, float g, float b);

// A fresh temporary directory made the working directory; the previous one
// is restored and the directory removed at destruction.
class scoped_work_dir {
public:
  scoped_work_dir();
  ~scoped_work_dir();
  scoped_work_dir(const scoped_work_dir&) = delete;
  scoped_work_dir& operator=(const scoped_work_dir&) = delete;
  const std::filesystem::path& path() const { return dir; }

private:
  std::filesystem::path previous;
  std::filesystem::path dir;
};

// Writes `text` to `name` (relative to the working directory), creating
// its folders.
void write_text_file(const std::string& name, const std::string& text);
// Writes a binary PPM (P6) image, rows top first, 3 bytes per pixel.
void write_ppm(const std::string& name, int width, int height, const std::vector<std::uint8_t>& rgb);
// Runs ImageMagick's convert with the given arguments; true on success.
bool run_convert(const std::string& arguments);
