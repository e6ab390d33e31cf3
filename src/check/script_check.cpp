/*
 * Builds each script the way it will run, from an inline member and a file member, and passes it
 * to the syntax checker. The pairs come from "configuration", from each entry's "triggers" and,
 * for layers effects, from each layer's "triggers". An error's line in the merged text is turned
 * back into either the description's key or a line of the file it came from.
 */
#include "check/script_check.h"

#include <algorithm>
#include <string>

#include "check/check_context.h"
#include "check/description_source.h"
#include "check/problem_list.h"
#include "check/resource_probe.h"
#include "core/demo_engine.h"
#include "resources/source_map.h"
#include "scripting/script_syntax.h"

namespace {

struct script_keys {
  const char* inline_key;
  const char* file_key;
};

constexpr script_keys demo_scripts[] = {{"onLoad", "onLoadSrc"}, {"onStart", "onStartSrc"}};
constexpr script_keys trigger_scripts[] = {{"onLoad", "onLoadSrc"},
                                           {"onStart", "onStartSrc"},
                                           {"beforeRender", "beforeRenderSrc"},
                                           {"afterRender", "afterRenderSrc"}};

// Returns null both for an absent member and for one that is not a string, so a value of another
// type is treated as if no script were given.
const Json::Value* string_member(const Json::Value& object, const char* key) {
  const Json::Value* value = description_source::member(object, key);
  return value != nullptr && value->isString() ? value : nullptr;
}

// A syntax error at line `line` of the merged script: in the inline text
// (shown at its key) or in the file (shown at the file's own line).
void report_error(check_context& context, const Json::Value& holder, const script_keys& keys,
                  std::int32_t inline_lines, const source_map& file_lines,
                  const script_syntax_error& error) {
  if (error.line > inline_lines) {
    const source_location origin = file_lines.locate(error.line - inline_lines);
    if (!origin.file.empty()) {
      check_problem problem;
      problem.where = check_location{origin.file, origin.line, 0};
      problem.message = error.message;
      context.problems.add(problem);
      return;
    }
  }
  // Reached for errors in the inline part and for lines the map gives no file. The file key is
  // used unless the line is inline and an inline string exists.
  const bool in_inline = error.line <= inline_lines && string_member(holder, keys.inline_key);
  context.problems.add(context.source.problem_at(
      holder, in_inline ? keys.inline_key : keys.file_key, check_severity::error, error.message));
}

void check_script(check_context& context, const Json::Value& holder, const script_keys& keys) {
  const Json::Value* inline_text = string_member(holder, keys.inline_key);
  const Json::Value* file = string_member(holder, keys.file_key);
  std::string text = inline_text != nullptr ? inline_text->asString() : std::string();
  const std::int32_t inline_lines =
      file != nullptr ? static_cast<std::int32_t>(std::count(text.begin(), text.end(), '\n')) + 1
                      : 0x7fffffff;
  source_map file_lines;
  if (file != nullptr && !file->asString().empty()) {
    const std::string name = file->asString();
    const resource_presence presence = context.resources.find(name);
    if (presence != resource_presence::present) {
      // The check goes on after this report, and what was merged is still compiled.
      context.problems.add(context.source.problem_at(holder, keys.file_key, check_severity::error,
                                                     resource_probe::absence_message(name, presence)));
    }
    text += '\n';
    text += context.resources.read_with_includes(name, file_lines, context.problems);
  }
  // Only reached empty when no file is named and the inline text is absent or empty, since naming
  // a file adds at least the newline.
  if (text.empty()) return;
  script_syntax_error error;
  if (!script_compiles(text, error))
    report_error(context, holder, keys, inline_lines, file_lines, error);
}

void check_triggers(check_context& context, const Json::Value& node) {
  const Json::Value* triggers = description_source::member(node, "triggers");
  if (triggers == nullptr || !triggers->isObject()) return;
  for (const script_keys& keys : trigger_scripts) check_script(context, *triggers, keys);
}

}  // namespace

void check_scripts(check_context& context) {
  const Json::Value* configuration =
      description_source::member(context.engine.parsed_description(), "configuration");
  if (configuration != nullptr && configuration->isObject())
    for (const script_keys& keys : demo_scripts) check_script(context, *configuration, keys);
  for (std::size_t i = 0; i < context.item_entries.size(); ++i) {
    const Json::Value& entry = *context.item_entries[i];
    check_triggers(context, entry);
    const Json::Value* layers = description_source::member(entry, "layers");
    // "layers" is looked at only for items of the layers type; in other entries the member is
    // ignored.
    if (context.engine.flow_items()[i].type == effect_layers && layers != nullptr && layers->isArray())
      for (const Json::Value& layer : *layers) check_triggers(context, layer);
  }
}
