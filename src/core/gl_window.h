#pragma once
// The one place a window is opened: the player, watch, capture, check, the
// benchmarks and the GL tests all ask for the same OpenGL 4.2 core context
// this way, and differ only in the settings below. Every window gets the
// same framebuffer (GLFW's default depth and stencil among it): a software
// renderer chooses its drawing path by the framebuffer, and Mesa's llvmpipe
// draws some shaders wrongly on the path it takes without a depth buffer,
// so a window of another kind would show other pictures than the player's.

#include <cstdint>
#include <string>

struct GLFWwindow;
struct GLFWmonitor;
struct GLFWvidmode;

struct window_settings {
  const char* title = nullptr;  // null: the player's title
  std::int32_t width = 0;
  std::int32_t height = 0;
  // Full screen on this monitor; null: a window.
  GLFWmonitor* monitor = nullptr;
  // Colour depth and refresh rate of this video mode; null: GLFW's defaults.
  const GLFWvidmode* mode = nullptr;
  bool visible = true;
  bool resizable = true;
  bool forward_compatible = false;
  // Applied once the context is current; negative leaves the driver's.
  int swap_interval = -1;
};

struct opened_window {
  GLFWwindow* window = nullptr;
  // Without a window: why, as the player words it (the window's failure
  // with GLFW's reason, or GLEW's error text).
  std::string problem;
  // The window was made but GLEW could not load the GL entry points; the
  // window is already destroyed again.
  bool glew_failed = false;
};

// Expects glfwInit done. On success the window's context is current, GLEW
// is initialised and the viewport covers `width` x `height`.
opened_window open_gl_window(const window_settings& settings);
