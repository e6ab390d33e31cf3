/*
 * Creates one hidden GL 4.2 window on demand and backs the drawing tests with pixel read-back,
 * error draining and files in a temporary directory. read_pixel calls gl_test_context::get for the
 * window height, which also makes the window's context current. Images from write_ppm pass through
 * write_text_file, so relative names land in whatever directory scoped_work_dir last made current.
 */
#include "gl/gl_test_context.h"

#include <GLFW/glfw3.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>

gl_test_context* gl_test_context::get(std::string* error) {
  static gl_test_context context;
  static std::string failure;
  static bool tried = false;
  // One attempt per process: after a failure, later calls report the same stored text without
  // running create again.
  if (!tried) {
    tried = true;
    if (!context.create(failure)) failure = failure.empty() ? "no GL context" : failure;
  }
  if (context.handle == nullptr) {
    if (error != nullptr) *error = failure;
    return nullptr;
  }
  glfwMakeContextCurrent(context.handle);
  return &context;
}

bool gl_test_context::create(std::string& error) {
  if (glfwInit() != GLFW_TRUE) {
    error = "glfwInit failed (no display?)";
    return false;
  }
  glfwWindowHint(GLFW_VISIBLE, GLFW_FALSE);
  glfwWindowHint(GLFW_CONTEXT_VERSION_MAJOR, 4);
  glfwWindowHint(GLFW_CONTEXT_VERSION_MINOR, 2);
  glfwWindowHint(GLFW_OPENGL_PROFILE, GLFW_OPENGL_CORE_PROFILE);
  glfwWindowHint(GLFW_OPENGL_FORWARD_COMPAT, GLFW_TRUE);
  handle = glfwCreateWindow(window_width, window_height, "kestrune test", nullptr, nullptr);
  if (handle == nullptr) {
    error = "no GL 4.2 core context";
    return false;
  }
  glfwMakeContextCurrent(handle);
  // Has GLEW load entry points even where a core profile does not list their extensions in the old
  // string form.
  glewExperimental = GL_TRUE;
  if (glewInit() != GLEW_OK) {
    error = "glewInit failed";
    glfwDestroyWindow(handle);
    // get tells success from failure by this handle, so it must not keep pointing at the destroyed
    // window.
    handle = nullptr;
    return false;
  }
  // Window size is in screen coordinates and may differ from pixels on a scaled display; the row
  // flip in read_pixel needs pixels.
  int fb_width = 0;
  int fb_height = 0;
  glfwGetFramebufferSize(handle, &fb_width, &fb_height);
  window_width = fb_width;
  window_height = fb_height;
  glViewport(0, 0, window_width, window_height);
  take_gl_errors();  // GLEW's probing may leave an error behind
  return true;
}

rgb_pixel read_pixel(int x, int y_from_top) {
  GLint viewport[4] = {};
  glGetIntegerv(GL_VIEWPORT, viewport);
  GLint read_framebuffer = 0;
  glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &read_framebuffer);
  // GL_BACK names a buffer of the window only; with a framebuffer object bound this call would
  // raise a GL error.
  if (read_framebuffer == 0) glReadBuffer(GL_BACK);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  unsigned char bytes[4] = {};
  const int height = gl_test_context::get() != nullptr ? gl_test_context::get()->height() : viewport[3];
  // GL counts rows from the bottom: with height 64, row 4 from the top is GL row 59. The window's
  // height applies even to a smaller bound target, so row 61 reads GL row 2 there.
  glReadPixels(x, height - 1 - y_from_top, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, bytes);
  return rgb_pixel{bytes[0], bytes[1], bytes[2]};
}

bool near_colour(const rgb_pixel& pixel, int r, int g, int b, int tolerance) {
  return std::abs(pixel.r - r) <= tolerance && std::abs(pixel.g - g) <= tolerance &&
         std::abs(pixel.b - b) <= tolerance;
}

std::string describe(const rgb_pixel& pixel) {
  std::ostringstream text;
  text << "(" << pixel.r << ", " << pixel.g << ", " << pixel.b << ")";
  return text.str();
}

std::string take_gl_errors() {
  std::string errors;
  for (GLenum error = glGetError(); error != GL_NO_ERROR; error = glGetError()) {
    if (!errors.empty()) errors += " ";
    std::ostringstream hex;
    hex << "0x" << std::hex << error;
    errors += hex.str();
    // Bounds the loop if glGetError keeps returning errors: codes such as 0x502 stop it after 34
    // entries.
    if (errors.size() > 200) break;
  }
  return errors;
}

void clear_window(float r, float g, float b) {
  // Leaves the window framebuffer bound and the clear colour changed for whatever the caller does
  // next.
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  glClearColor(r, g, b, 1.0f);
  glClear(GL_COLOR_BUFFER_BIT);
}

namespace {

std::filesystem::path unique_temp_dir() {
  static std::atomic<unsigned> counter{0};
  std::random_device random;
  const auto stamp = std::chrono::steady_clock::now().time_since_epoch().count();
  std::ostringstream name;
  name << "kestrune-test-" << stamp << "-" << random() << "-" << counter++;
  return std::filesystem::temp_directory_path() / name.str();
}

}  // namespace

scoped_work_dir::scoped_work_dir()
    : previous(std::filesystem::current_path()), dir(unique_temp_dir()) {
  std::filesystem::create_directories(dir);
  std::filesystem::current_path(dir);
}

scoped_work_dir::~scoped_work_dir() {
  // The error_code overloads keep failures from throwing out of the destructor; the process leaves
  // the directory before it is removed.
  std::error_code ignored;
  std::filesystem::current_path(previous, ignored);
  std::filesystem::remove_all(dir, ignored);
}

void write_text_file(const std::string& name, const std::string& text) {
  const std::filesystem::path path(name);
  if (path.has_parent_path()) std::filesystem::create_directories(path.parent_path());
  // Binary mode keeps image bytes equal to 10 from being expanded to line ends on platforms that
  // translate them.
  std::ofstream out(path, std::ios::binary);
  out << text;
}

void write_ppm(const std::string& name, int width, int height, const std::vector<std::uint8_t>& rgb) {
  std::ostringstream image;
  image << "P6\n" << width << " " << height << "\n255\n";
  image.write(reinterpret_cast<const char*>(rgb.data()), static_cast<std::streamsize>(rgb.size()));
  write_text_file(name, image.str());
}

bool run_convert(const std::string& arguments) {
  const std::string command = "convert " + arguments + " >/dev/null 2>&1";
  return std::system(command.c_str()) == 0;
}
