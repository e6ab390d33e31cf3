#pragma once
// Why GLFW's last call failed, in its own words; null when it cannot say.
// Browsers' GLFW (the 3.2 API) keeps no such text.

const char* glfw_failure_reason();
