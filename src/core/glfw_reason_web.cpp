/*
 * Answers null every time, so window_failure falls back to core_texts::no_glfw_reason.
 */
#include "core/glfw_reason.h"

const char* glfw_failure_reason() { return nullptr; }
