// clearScreen against a real GL 4.2 core context in a hidden window.
#include <gtest/gtest.h>

#include <GLFW/glfw3.h>

#include <array>
#include <string>

#include "scripting/script_engine.h"

namespace {

// Gives each test its own window, current context and script engine. The context is current before
// the engine starts, and the engine is cleaned up before the window is destroyed.
class clear_screen : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(glfwInit());
    glfwWindowHint(GLFW_VISIBLE, GLFW_FALSE);
    glfwWindowHint(GLFW_CONTEXT_VERSION_MAJOR, 4);
    glfwWindowHint(GLFW_CONTEXT_VERSION_MINOR, 2);
    glfwWindowHint(GLFW_OPENGL_PROFILE, GLFW_OPENGL_CORE_PROFILE);
    glfwWindowHint(GLFW_OPENGL_FORWARD_COMPAT, GLFW_TRUE);
    window = glfwCreateWindow(32, 32, "clearScreen", nullptr, nullptr);
    ASSERT_NE(window, nullptr);
    glfwMakeContextCurrent(window);
    testing::internal::CaptureStdout();
    const bool started = script_engine_init(ready);
    // Ends the capture before the assertion, which returns from SetUp on failure and would leave
    // stdout captured.
    testing::internal::GetCapturedStdout();
    ASSERT_TRUE(started);
  }

  void TearDown() override {
    script_engine_cleanup(ready);
    // googletest runs TearDown even after a fatal failure in SetUp, so the window may still be
    // null.
    if (window) glfwDestroyWindow(window);
    glfwTerminate();
  }

  std::array<unsigned char, 4> pixel() {
    std::array<unsigned char, 4> rgba{};
    glReadBuffer(GL_BACK);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(16, 16, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    return rgba;
  }

  bool ready = false;
  GLFWwindow* window = nullptr;
};

TEST_F(clear_screen, clears_the_bound_framebuffer_to_opaque_black_and_keeps_the_colour) {
  glClearColor(1.0f, 0.0f, 0.0f, 1.0f);
  glClear(GL_COLOR_BUFFER_BIT);
  // Proves the buffer is red first, so the black found later must come from the script.
  ASSERT_EQ(pixel(), (std::array<unsigned char, 4>{255, 0, 0, 255}));

  testing::internal::CaptureStdout();
  EXPECT_TRUE(script_engine_run(ready, "clearScreen();"));
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
  EXPECT_EQ(pixel(), (std::array<unsigned char, 4>{0, 0, 0, 255}));

  // The clear colour kept is the script's opaque black, not the red set above: clearScreen does
  // not restore the earlier value.
  std::array<float, 4> colour{};
  glGetFloatv(GL_COLOR_CLEAR_VALUE, colour.data());
  EXPECT_EQ(colour, (std::array<float, 4>{0.0f, 0.0f, 0.0f, 1.0f}));
  // The call must leave nothing behind on the engine's stack.
  EXPECT_EQ(script_engine_stack_top(), 0);
}

}  // namespace
