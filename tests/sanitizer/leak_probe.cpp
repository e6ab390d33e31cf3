// leak_probe: leaks of our own code, made while a GL context is open and
// its driver loaded, for leak_report_test to see reported. One block is
// leaked by a plain call, one inside a GLFW error callback (allocated below
// the library's frames); then GLFW is terminated as the GL tests do, which
// unloads the driver. The program exits with status 0 by itself: only
// LeakSanitizer makes it fail.

#include <GLFW/glfw3.h>

#include <cstdio>
#include <cstdlib>

namespace {

// Kept in a global and dropped at once, so that no stack slot or register
// still holds the block when LeakSanitizer looks.
void* volatile last_block = nullptr;

[[gnu::noinline]] void leaked_by_our_code() {
  last_block = std::malloc(24);
  last_block = nullptr;
}

[[gnu::noinline]] void leaked_in_a_glfw_callback(int, const char*) {
  last_block = std::malloc(40);
  last_block = nullptr;
}

}  // namespace

int main() {
  if (glfwInit() != GLFW_TRUE) {
    std::fprintf(stderr, "leak_probe: no display\n");
    return 2;
  }
  glfwWindowHint(GLFW_VISIBLE, GLFW_FALSE);
  glfwWindowHint(GLFW_CONTEXT_VERSION_MAJOR, 4);
  glfwWindowHint(GLFW_CONTEXT_VERSION_MINOR, 2);
  glfwWindowHint(GLFW_OPENGL_PROFILE, GLFW_OPENGL_CORE_PROFILE);
  glfwWindowHint(GLFW_OPENGL_FORWARD_COMPAT, GLFW_TRUE);
  GLFWwindow* const window = glfwCreateWindow(32, 32, "leak_probe", nullptr, nullptr);
  if (window == nullptr) {
    std::fprintf(stderr, "leak_probe: no GL 4.2 core context\n");
    glfwTerminate();
    return 2;
  }
  glfwMakeContextCurrent(window);
  glClearColor(1.0f, 0.0f, 0.0f, 1.0f);
  glClear(GL_COLOR_BUFFER_BIT);
  glfwSwapBuffers(window);

  leaked_by_our_code();
  // A hint GLFW does not know: it reports the error through the callback
  // from inside glfwWindowHint.
  glfwSetErrorCallback(leaked_in_a_glfw_callback);
  glfwWindowHint(0x7fffffff, 0);
  glfwSetErrorCallback(nullptr);

  glfwDestroyWindow(window);
  glfwTerminate();
  return 0;
}
