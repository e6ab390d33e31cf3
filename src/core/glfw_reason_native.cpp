/*
 * Fetches GLFW's last error text; reading clears it, so ask once per failure.
 */
#include "core/glfw_reason.h"

#include <GLFW/glfw3.h>

const char* glfw_failure_reason() {
  const char* reason = nullptr;
  glfwGetError(&reason);
  return reason;
}
