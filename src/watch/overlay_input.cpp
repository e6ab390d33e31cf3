/*
 * Puts three mouse callbacks in front of a window's own; each sets one shared flag and hands the
 * event on. The flag stays set until forget(), so several events between two looks count as one.
 */
#include "watch/overlay_input.h"

#include <GLFW/glfw3.h>

namespace {

struct input_chain {
  bool pending = false;
  GLFWcursorposfun previous_cursor = nullptr;
  GLFWmousebuttonfun previous_button = nullptr;
  GLFWscrollfun previous_scroll = nullptr;
};

input_chain chain;

void on_cursor(GLFWwindow* window, double x, double y) {
  chain.pending = true;
  if (chain.previous_cursor != nullptr) chain.previous_cursor(window, x, y);
}

void on_button(GLFWwindow* window, int button, int action, int mods) {
  chain.pending = true;
  if (chain.previous_button != nullptr) chain.previous_button(window, button, action, mods);
}

void on_scroll(GLFWwindow* window, double x, double y) {
  chain.pending = true;
  if (chain.previous_scroll != nullptr) chain.previous_scroll(window, x, y);
}

}  // namespace

namespace overlay_input {

// Needs a restore() before it is called again: otherwise these callbacks could be saved as their
// own predecessors and call each other without end.
void install(GLFWwindow* window) {
  chain.pending = false;
  chain.previous_cursor = glfwSetCursorPosCallback(window, on_cursor);
  chain.previous_button = glfwSetMouseButtonCallback(window, on_button);
  chain.previous_scroll = glfwSetScrollCallback(window, on_scroll);
}

void restore(GLFWwindow* window) {
  // Set without looking at what is there now, so callbacks installed after install() are replaced
  // too.
  glfwSetCursorPosCallback(window, chain.previous_cursor);
  glfwSetMouseButtonCallback(window, chain.previous_button);
  glfwSetScrollCallback(window, chain.previous_scroll);
  chain = input_chain{};
}

bool pending() { return chain.pending; }
void note() { chain.pending = true; }
void forget() { chain.pending = false; }

bool any_button_down(GLFWwindow* window) {
  for (int button = GLFW_MOUSE_BUTTON_1; button <= GLFW_MOUSE_BUTTON_LAST; ++button) {
    if (glfwGetMouseButton(window, button) == GLFW_PRESS) return true;
  }
  return false;
}

}  // namespace overlay_input
