/*
 * Reads an effect's four trigger scripts, joins them with their files and runs them.
 * read_trigger_keys stores inline texts, paths and places; merge_trigger_scripts then builds the
 * texts to run, and run_trigger_script picks one through parts_of and calls the engine. The merge
 * has to come before a run, or a script's file is left out. The trigger_scripts record carries all
 * state between calls, including the flags that keep a dropped render script from running again.
 */
#include "effects/trigger_scripts.h"

#include <cstdint>

#include "effects/description_problems.h"
#include "effects/json_fields.h"
#include "effects/script_failure_text.h"
#include "effects/script_places.h"
#include "resources/error_box.h"
#include "resources/resource_reader.h"
#include "scripting/script_engine.h"

using namespace description_json;

namespace {

void read_inline_script(const Json::Value& triggers, const char* key, std::string& text,
                        std::string& place) {
  // The place is set together with the text, so a key without a string leaves both as they were.
  if (json_read_string(triggers, key, text)) place = script_place_of(triggers[key]);
}

}  // namespace

// Belongs before the first merge. The merge saves the inline texts once, so a text read later
// would be overwritten for a script that names a file.
void read_trigger_keys(const Json::Value& triggers, trigger_scripts& scripts) {
  read_inline_script(triggers, "onLoad", scripts.on_load, scripts.on_load_place);
  json_read_string(triggers, "onLoadSrc", scripts.on_load_src);
  read_inline_script(triggers, "onStart", scripts.on_start, scripts.on_start_place);
  json_read_string(triggers, "onStartSrc", scripts.on_start_src);
  read_inline_script(triggers, "beforeRender", scripts.before_render, scripts.before_render_place);
  json_read_string(triggers, "beforeRenderSrc", scripts.before_render_src);
  read_inline_script(triggers, "afterRender", scripts.after_render, scripts.after_render_place);
  json_read_string(triggers, "afterRenderSrc", scripts.after_render_src);
}

bool read_triggers(const Json::Value& entry, trigger_scripts& scripts) {
  const Json::Value* triggers = json_member(entry, "triggers");
  if (triggers == nullptr || !triggers->isObject()) {
    report_ignored_key(entry, "triggers", "object");
    return false;
  }
  read_trigger_keys(*triggers, scripts);
  return true;
}

namespace {

void merge_script_file(std::string& text, const std::string& inline_text, const std::string& path,
                       source_map& lines, const demo_filesystem& fs) {
  // Without a file the script stays as its inline text, and its line map is left alone.
  if (path.empty()) return;
  // Starts from an empty map so that lines from an earlier load do not mix with those of this one.
  lines = source_map();
  text = inline_text + "\n" + read_with_includes(path, fs, lines);
}

}  // namespace

void merge_trigger_scripts(trigger_scripts& scripts, const demo_filesystem& fs) {
  // Taken on the first call alone. With inline "a" and file "b", each load gives "a\nb"; saving
  // again on the second would give "a\nb\nb".
  if (!scripts.merged) {
    scripts.merged = true;
    scripts.inline_on_load = scripts.on_load;
    scripts.inline_on_start = scripts.on_start;
    scripts.inline_before_render = scripts.before_render;
    scripts.inline_after_render = scripts.after_render;
  }
  merge_script_file(scripts.on_load, scripts.inline_on_load, scripts.on_load_src, scripts.on_load_lines, fs);
  merge_script_file(scripts.on_start, scripts.inline_on_start, scripts.on_start_src, scripts.on_start_lines, fs);
  merge_script_file(scripts.before_render, scripts.inline_before_render, scripts.before_render_src,
                    scripts.before_render_lines, fs);
  merge_script_file(scripts.after_render, scripts.inline_after_render, scripts.after_render_src,
                    scripts.after_render_lines, fs);
}

namespace {

// Holds references into a trigger_scripts record, so it must not outlive that record.
struct trigger_parts {
  const std::string& text;
  const std::string& file;
  const std::string& place;
  const char* key;
  const std::string& inline_text;  // the text before the merge
  const source_map& file_lines;
};

// Before the first merge the text is the inline text itself.
const std::string& inline_of(const trigger_scripts& scripts, const std::string& text, const std::string& kept) {
  return scripts.merged ? kept : text;
}

trigger_parts parts_of(const trigger_scripts& scripts, trigger_kind kind) {
  switch (kind) {
    case trigger_kind::on_load:
      return {scripts.on_load, scripts.on_load_src, scripts.on_load_place, "onLoad",
              inline_of(scripts, scripts.on_load, scripts.inline_on_load), scripts.on_load_lines};
    case trigger_kind::on_start:
      return {scripts.on_start, scripts.on_start_src, scripts.on_start_place, "onStart",
              inline_of(scripts, scripts.on_start, scripts.inline_on_start), scripts.on_start_lines};
    case trigger_kind::before_render:
      return {scripts.before_render, scripts.before_render_src, scripts.before_render_place, "beforeRender",
              inline_of(scripts, scripts.before_render, scripts.inline_before_render), scripts.before_render_lines};
    case trigger_kind::after_render:
      // Leaves the switch for the shared return below, so the function returns a value on every
      // path.
      break;
  }
  return {scripts.after_render, scripts.after_render_src, scripts.after_render_place, "afterRender",
          inline_of(scripts, scripts.after_render, scripts.inline_after_render), scripts.after_render_lines};
}

// Null for the scripts that are not run per frame.
bool* dropped_flag(trigger_scripts& scripts, trigger_kind kind) {
  if (kind == trigger_kind::before_render) return &scripts.before_render_dropped;
  if (kind == trigger_kind::after_render) return &scripts.after_render_dropped;
  return nullptr;
}

}  // namespace

const std::string& trigger_script_text(const trigger_scripts& scripts, trigger_kind kind) {
  // The temporary holds references, so the string returned is the member of scripts itself and
  // stays valid after the temporary is gone.
  return parts_of(scripts, kind).text;
}

bool run_trigger_script(const bool* script_ready, trigger_scripts& scripts, trigger_kind kind,
                        const char* failure_text) {
  const trigger_parts parts = parts_of(scripts, kind);
  bool* dropped = dropped_flag(scripts, kind);
  // A dropped script counts as success; otherwise render would give up on every later frame
  // because of it.
  if (parts.text.empty() || (dropped != nullptr && *dropped)) return true;
  static const bool not_ready = false;
  // Refers to the caller's own flag and not to a copy; a null pointer counts as not ready.
  const bool& ready = script_ready != nullptr ? *script_ready : not_ready;
  // Only the two render scripts have a dropped flag, so its presence also selects the budget.
  const script_budget budget = dropped != nullptr ? script_budget::per_frame : script_budget::start_up;
  // Taken before the call, so that report_failure_of can tell a failure of this run from an older
  // one.
  const std::uint64_t failures_before = script_engine_last_failure().count;
  const script_outcome outcome = script_engine_call(ready, parts.text.c_str(), budget);
  if (outcome == script_outcome::ran) return true;
  if (outcome == script_outcome::stopped) return false;
  if (outcome == script_outcome::failed) {
    report_failure_of({parts.key, parts.inline_text, parts.file, parts.file_lines}, parts.place, parts.text,
                      failures_before);
  }
  // The report has to stand first in the condition: load and start scripts have no flag to set,
  // but they still need the line that names them.
  if (report_script_limit(script_name(parts.file, parts.place, parts.key), outcome, budget) && dropped != nullptr)
    *dropped = true;
  show_error_box(failure_text);
  return false;
}
