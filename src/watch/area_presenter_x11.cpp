#include "watch/area_presenter.h"

#include <cstring>

#include <GLFW/glfw3.h>
#define GLFW_EXPOSE_NATIVE_X11
#define GLFW_EXPOSE_NATIVE_GLX
#include <GLFW/glfw3native.h>
#include <GL/glx.h>
#include <GL/glxext.h>

namespace {

bool has_extension(const char* list, const char* name) {
  if (list == nullptr) return false;
  const std::size_t length = std::strlen(name);
  for (const char* at = std::strstr(list, name); at != nullptr; at = std::strstr(at + length, name)) {
    const bool starts = at == list || at[-1] == ' ';
    const bool ends = at[length] == ' ' || at[length] == '\0';
    if (starts && ends) return true;
  }
  return false;
}

template <typename function>
function look_up(const char* name) {
  return reinterpret_cast<function>(glXGetProcAddressARB(reinterpret_cast<const GLubyte*>(name)));
}

// GLX_MESA_query_renderer tells whether the current renderer is a GPU's;
// without it nothing is known, and the window swaps.
bool renderer_is_software(const char* extensions) {
  if (!has_extension(extensions, "GLX_MESA_query_renderer")) return false;
  const auto query = look_up<PFNGLXQUERYCURRENTRENDERERINTEGERMESAPROC>("glXQueryCurrentRendererIntegerMESA");
  unsigned int accelerated = 1;
  return query != nullptr && query(GLX_RENDERER_ACCELERATED_MESA, &accelerated) && accelerated == 0;
}

}  // namespace

bool area_presenter::open(GLFWwindow* opened) {
  copy = nullptr;
  Display* x_display = glfwGetX11Display();
  const GLXWindow glx_window = opened != nullptr ? glfwGetGLXWindow(opened) : 0;
  if (x_display == nullptr || glx_window == 0) return false;
  const char* extensions = glXQueryExtensionsString(x_display, DefaultScreen(x_display));
  if (!has_extension(extensions, "GLX_MESA_copy_sub_buffer") || !renderer_is_software(extensions)) return false;
  const auto copy_sub_buffer = look_up<PFNGLXCOPYSUBBUFFERMESAPROC>("glXCopySubBufferMESA");
  if (copy_sub_buffer == nullptr) return false;
  display = x_display;
  drawable = glx_window;
  copy = reinterpret_cast<void (*)()>(copy_sub_buffer);
  return true;
}

bool area_presenter::present(const pixel_rect& area) const {
  if (copy == nullptr || area.empty()) return false;
  const auto copy_sub_buffer = reinterpret_cast<PFNGLXCOPYSUBBUFFERMESAPROC>(copy);
  copy_sub_buffer(static_cast<Display*>(display), drawable, area.x, area.y, area.width, area.height);
  return true;
}
