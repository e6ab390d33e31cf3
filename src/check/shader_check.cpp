#include "check/shader_check.h"

#include <string>
#include <vector>

#include <GL/glew.h>
#include <GLFW/glfw3.h>

#include "check/check_context.h"
#include "check/check_texts.h"
#include "check/problem_list.h"
#include "check/resource_probe.h"
#include "core/core_texts.h"
#include "core/gl_window.h"
#include "core/demo_engine.h"
#include "effects/gl_program.h"
#include "effects/shader_log.h"
#include "resources/error_box.h"
#include "resources/source_map.h"

namespace {

struct failure_record {
  shader_failure::stage stage;
  std::string name;
  std::string log;
};

// A hidden window whose context is the one the player asks for.
GLFWwindow* open_hidden_context() {
  if (glfwInit() != GLFW_TRUE) return nullptr;
  window_settings settings;
  settings.width = 64;
  settings.height = 64;
  settings.visible = false;
  const opened_window opened = open_gl_window(settings);
  if (opened.window == nullptr) glfwTerminate();
  return opened.window;
}

// Loads every flow item as the player would, scripts not running (the
// script engine is not ready, so no script runs and no box is shown), and
// releases it again; the failures the effects met are returned.
std::vector<failure_record> load_every_item(demo_engine& engine) {
  std::vector<failure_record> failures;
  set_shader_failure_observer([&failures](const shader_failure& failure) {
    failures.push_back(failure_record{failure.failed_stage, failure.name, failure.log});
  });
  set_error_box_handler([](const std::string&) {});
  engine.load_every_item_once();
  set_error_box_handler(nullptr);
  set_shader_failure_observer(nullptr);
  return failures;
}

void report_failure(check_context& context, const failure_record& failure) {
  // A shader that is not there has been reported as missing.
  if (context.resources.find(failure.name) != resource_presence::present) return;
  // A link log's line numbers belong to no one file: its messages stay on
  // the fragment shader without a line.
  const bool linked = failure.stage == shader_failure::stage::link;
  source_map lines;
  if (!linked) {
    problem_list ignored;  // missing includes are the resource check's
    context.resources.read_with_includes(failure.name, lines, ignored);
  }
  for (const placed_shader_message& entry : place_shader_log(failure.log, lines, failure.name)) {
    check_problem problem;
    problem.severity = entry.warning ? check_severity::warning : check_severity::error;
    problem.where = check_location{entry.file, entry.line, entry.column};
    problem.message = linked ? check_texts::no_link + entry.message : entry.message;
    context.problems.add(problem);
  }
}

}  // namespace

bool check_shaders(check_context& context) {
  GLFWwindow* window = open_hidden_context();
  if (window == nullptr) {
    check_problem problem;
    problem.severity = check_severity::warning;
    problem.where.file = core_texts::description_name;
    problem.message = check_texts::no_display;
    context.problems.add(problem);
    return false;
  }
  const std::vector<failure_record> failures = load_every_item(context.engine);
  // GLFW stays initialised until the process ends: terminating it unloads
  // the GL driver, whose own allocations could then no longer be told apart
  // from ours by the leak checker.
  glfwDestroyWindow(window);
  for (const failure_record& failure : failures) {
    context.failed_shaders.insert(failure.name);
    report_failure(context, failure);
  }
  return true;
}
