/*
 * Collects the distinct shaders the items use, with a stage for each, and puts their expanded text
 * through the WebGL translator. A shader can pass as written, yield a translated text for the
 * caller's map, or be refused, in which case its messages are traced back through the source map
 * to the included file and line. If the translator's tools are not there, one problem is added and
 * the check ends.
 */
#include "check/web_shader_check.h"

#include <cstring>
#include <set>
#include <vector>

#include "check/check_context.h"
#include "check/problem_list.h"
#include "check/resource_probe.h"
#include "core/core_texts.h"
#include "core/demo_engine.h"
#include "core/flow_item.h"
#include "gles/webgl_shader.h"
#include "resources/source_map.h"

namespace {

struct used_shader {
  std::string name;
  shader_stage stage;
};

// A part's vertex shaders are named by these keys (or by none: the player's
// default); a layers effect's "final_vs" is never opened.
bool is_vertex_key(const char* key) {
  // The null test must come first, since strcmp may not be given a null pointer.
  return key == nullptr || std::strcmp(key, "vs_src") == 0 || std::strcmp(key, "final_vs") == 0;
}

// Shaders keep the order of their first use, and that first use also decides the stage: a name
// seen again under another key is not added a second time.
std::vector<used_shader> used_shaders(const check_context& context) {
  std::vector<used_shader> shaders;
  std::set<std::string> seen;
  for (std::size_t i = 0; i < context.item_entries.size(); ++i) {
    for (const checked_part& part :
         parts_of(context.engine.flow_items()[i], *context.item_entries[i])) {
      for (const checked_part::named_shader& shader : part.shaders) {
        // Skipped before the name is recorded as seen, so the same file named by another key is
        // still collected.
        if (shader.key != nullptr && std::strcmp(shader.key, "final_vs") == 0) continue;
        if (context.resources.find(shader.name) != resource_presence::present) continue;
        if (!seen.insert(shader.name).second) continue;
        shaders.push_back(used_shader{
            shader.name, is_vertex_key(shader.key) ? shader_stage::vertex : shader_stage::fragment});
      }
    }
  }
  return shaders;
}

void report(check_context& context, const std::string& name, const source_map& lines,
            const shader_log_entry& entry) {
  check_problem problem;
  problem.where.file = name;
  const source_location origin = lines.locate(entry.line);
  // An entry without a positive line, or one the map cannot place, stays on the shader's own name
  // with no line set.
  if (entry.line > 0 && !origin.file.empty()) {
    problem.where.file = origin.file;
    problem.where.line = origin.line;
  }
  problem.message = entry.message;
  context.problems.add(problem);
}

void report_no_tools(check_context& context, const std::string& reason) {
  check_problem problem;
  problem.where.file = core_texts::description_name;
  problem.message = reason;
  context.problems.add(problem);
}

}  // namespace

void check_web_shaders(check_context& context, web_translations* translations) {
  const std::vector<used_shader> shaders = used_shaders(context);
  // With nothing to check, the translator is not even created, so its tools cannot be reported as
  // absent.
  if (shaders.empty()) return;
  webgl_translator translator;
  for (const used_shader& shader : shaders) {
    // The native compiler's errors have been said for it: its fault is no
    // WebGL one.
    if (context.failed_shaders.count(shader.name) != 0) continue;
    source_map lines;
    problem_list ignored;  // missing includes are the resource check's
    const std::string text = context.resources.read_with_includes(shader.name, lines, ignored);
    webgl_shader checked = translator.check(text, shader.stage);
    switch (checked.result) {
      case webgl_shader::outcome::as_written: break;
      case webgl_shader::outcome::translated:
        // The caller may pass null when it wants only the problems. Shaders that pass as written
        // get no entry, so a name absent from the map needs no translation or was not translated.
        if (translations != nullptr) (*translations)[shader.name] = std::move(checked.text);
        break;
      case webgl_shader::outcome::refused:
        for (const shader_log_entry& entry : checked.problems)
          report(context, shader.name, lines, entry);
        break;

      // Returns rather than going on to the next shader, so the reason is given once and not for
      // each shader.
      case webgl_shader::outcome::no_tools: report_no_tools(context, checked.reason); return;
    }
  }
}
