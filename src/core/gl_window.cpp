#include "core/gl_window.h"

#include <GL/glew.h>
#include <GLFW/glfw3.h>

#include "core/core_texts.h"
#include "core/glfw_reason.h"

namespace {

void set_hints(const window_settings& settings) {
  glfwDefaultWindowHints();
  if (settings.mode != nullptr) {
    glfwWindowHint(GLFW_RED_BITS, settings.mode->redBits);
    glfwWindowHint(GLFW_GREEN_BITS, settings.mode->greenBits);
    glfwWindowHint(GLFW_BLUE_BITS, settings.mode->blueBits);
    glfwWindowHint(GLFW_REFRESH_RATE, settings.mode->refreshRate);
  }
  glfwWindowHint(GLFW_VISIBLE, settings.visible ? GLFW_TRUE : GLFW_FALSE);
  // A hidden window needs no frame, and a framed one may not get its size:
  // Wine holds framed windows to a minimum width (110 pixels), so a 64x48
  // capture would draw into a wider framebuffer.
  glfwWindowHint(GLFW_DECORATED, settings.visible ? GLFW_TRUE : GLFW_FALSE);
  glfwWindowHint(GLFW_RESIZABLE, settings.resizable ? GLFW_TRUE : GLFW_FALSE);
  glfwWindowHint(GLFW_DOUBLEBUFFER, GLFW_TRUE);
  glfwWindowHint(GLFW_CONTEXT_VERSION_MAJOR, 4);
  glfwWindowHint(GLFW_CONTEXT_VERSION_MINOR, 2);
  glfwWindowHint(GLFW_OPENGL_PROFILE, GLFW_OPENGL_CORE_PROFILE);
  if (settings.forward_compatible) glfwWindowHint(GLFW_OPENGL_FORWARD_COMPAT, GLFW_TRUE);
}

// GLFW knows why it could not give a window; the user should learn it too.
std::string window_failure() {
  const char* reason = glfw_failure_reason();
  return std::string(core_texts::window_failed) +
         (reason != nullptr ? reason : core_texts::no_glfw_reason);
}

}  // namespace

opened_window open_gl_window(const window_settings& settings) {
  opened_window opened;
  set_hints(settings);
  GLFWwindow* window =
      glfwCreateWindow(settings.width, settings.height,
                       settings.title != nullptr ? settings.title : core_texts::window_title,
                       settings.monitor, nullptr);
  if (window == nullptr) {
    opened.problem = window_failure();
    return opened;
  }
  glfwMakeContextCurrent(window);
  const GLenum glew_result = glewInit();
  if (glew_result != GLEW_OK) {
    opened.problem = reinterpret_cast<const char*>(glewGetErrorString(glew_result));
    opened.glew_failed = true;
    glfwDestroyWindow(window);
    return opened;
  }
  glViewport(0, 0, settings.width, settings.height);
  if (settings.swap_interval >= 0) glfwSwapInterval(settings.swap_interval);
  opened.window = window;
  return opened;
}
