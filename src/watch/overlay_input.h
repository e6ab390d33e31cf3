#pragma once
// The overlay's place in the window's chain of GLFW input callbacks. The
// mouse reaches ImGui by polling, which is not done while the panel is
// cached; these callbacks only note that something happened and pass the
// event on to the callback installed before them. ImGui keeps a single
// context, so one overlay is open at a time, and the chain's state is the
// process's one copy, kept in overlay_input.cpp.

struct GLFWwindow;

namespace overlay_input {

// Put in front of the window's cursor, button and scroll callbacks, before
// ImGui's back end installs its own (which then passes events on to these).
void install(GLFWwindow* window);
// The callbacks found at install() put back.
void restore(GLFWwindow* window);

// Since the last forget(), the mouse moved, a button changed or the wheel
// turned; or note() was called.
bool pending();
void note();
void forget();

// Any mouse button held: a drag goes on.
bool any_button_down(GLFWwindow* window);

}  // namespace overlay_input
