#include "watch/area_presenter.h"

// GLEW's GLX loader first: it stands in for GL/glx.h, which GLFW's native
// header would include.
#include <GL/glxew.h>
#include <GLFW/glfw3.h>
#define GLFW_EXPOSE_NATIVE_X11
#define GLFW_EXPOSE_NATIVE_GLX
#include <GLFW/glfw3native.h>

namespace {

// GLX_MESA_query_renderer tells whether the current renderer is a GPU's;
// without it nothing is known, and the window swaps.
bool renderer_is_software() {
  unsigned int accelerated = 1;
  return GLXEW_MESA_query_renderer && glXQueryCurrentRendererIntegerMESA(GLX_RENDERER_ACCELERATED_MESA, &accelerated) &&
         accelerated == 0;
}

}  // namespace

bool area_presenter::open(GLFWwindow* opened) {
  usable = false;
  Display* x_display = glfwGetX11Display();
  const GLXWindow glx_window = opened != nullptr ? glfwGetGLXWindow(opened) : 0;
  if (x_display == nullptr || glx_window == 0) return false;
  if (!GLXEW_MESA_copy_sub_buffer || !renderer_is_software()) return false;
  display = x_display;
  drawable = glx_window;
  usable = true;
  return true;
}

bool area_presenter::present(const pixel_rect& area) const {
  if (!usable || area.empty()) return false;
  glXCopySubBufferMESA(static_cast<Display*>(display), drawable, area.x, area.y, area.width, area.height);
  return true;
}
