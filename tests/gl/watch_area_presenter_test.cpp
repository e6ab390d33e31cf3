// Presenting a part of the back buffer alone, on the real X display: that
// part reaches the screen, and the rest of the window keeps what the last
// swap put there.

#include <gtest/gtest.h>

#include <GL/glew.h>
#include <GLFW/glfw3.h>
#define GLFW_EXPOSE_NATIVE_X11
#include <GLFW/glfw3native.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include "core/gl_window.h"
#include "watch/area_presenter.h"

namespace {

constexpr int width = 64;
constexpr int height = 32;

void fill(float red, float green, float blue) {
  glClearColor(red, green, blue, 1.0f);
  glClear(GL_COLOR_BUFFER_BIT);
}

// The window's pixel on the screen, as 0xRRGGBB.
unsigned long screen_pixel(GLFWwindow* window, int x, int y) {
  Display* display = glfwGetX11Display();
  XSync(display, False);
  XImage* image = XGetImage(display, glfwGetX11Window(window), x, y, 1, 1, AllPlanes, ZPixmap);
  if (image == nullptr) return 0xffffffffUL;
  const unsigned long pixel = XGetPixel(image, 0, 0) & 0xffffffUL;
  XDestroyImage(image);
  return pixel;
}

class area_presenter_test : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_TRUE(glfwInit());
    window_settings settings;
    settings.title = "area presenter test";
    settings.width = width;
    settings.height = height;
    settings.resizable = false;
    const opened_window opened = open_gl_window(settings);
    ASSERT_NE(opened.window, nullptr) << opened.problem;
    window = opened.window;
  }
  void TearDown() override {
    if (window != nullptr) glfwDestroyWindow(window);
    glfwTerminate();
  }
  GLFWwindow* window = nullptr;
};

TEST_F(area_presenter_test, puts_its_area_alone_on_the_screen) {
  area_presenter presenter;
  // Mesa's software renderer under Xvfb has the copy; a GPU's driver swaps.
  if (!presenter.open(window)) GTEST_SKIP() << "this renderer presents whole frames only";
  fill(1.0f, 0.0f, 0.0f);
  glfwSwapBuffers(window);
  glFinish();
  ASSERT_EQ(screen_pixel(window, 8, 8), 0xff0000UL);
  ASSERT_EQ(screen_pixel(window, 56, 8), 0xff0000UL);

  // The left half, origin at the bottom left as GL counts.
  fill(0.0f, 1.0f, 0.0f);
  ASSERT_TRUE(presenter.present({0, 0, width / 2, height}));
  glFinish();
  EXPECT_EQ(screen_pixel(window, 8, 8), 0x00ff00UL);
  EXPECT_EQ(screen_pixel(window, 8, 24), 0x00ff00UL);
  EXPECT_EQ(screen_pixel(window, 56, 8), 0xff0000UL);
  EXPECT_EQ(screen_pixel(window, 56, 24), 0xff0000UL);

  // The bottom right quarter: the screen's rows count from the top.
  fill(0.0f, 0.0f, 1.0f);
  ASSERT_TRUE(presenter.present({width / 2, 0, width / 2, height / 2}));
  glFinish();
  EXPECT_EQ(screen_pixel(window, 56, 24), 0x0000ffUL);
  EXPECT_EQ(screen_pixel(window, 56, 8), 0xff0000UL);
  EXPECT_EQ(screen_pixel(window, 8, 8), 0x00ff00UL);
}

}  // namespace
