#include "effects/trigger_scripts.h"

#include "effects/description_problems.h"
#include "effects/json_fields.h"
#include "resources/error_box.h"
#include "resources/resource_reader.h"
#include "scripting/script_engine.h"

using namespace description_json;

void read_trigger_keys(const Json::Value& triggers, trigger_scripts& scripts) {
  json_read_string(triggers, "onLoad", scripts.on_load);
  json_read_string(triggers, "onLoadSrc", scripts.on_load_src);
  json_read_string(triggers, "onStart", scripts.on_start);
  json_read_string(triggers, "onStartSrc", scripts.on_start_src);
  json_read_string(triggers, "beforeRender", scripts.before_render);
  json_read_string(triggers, "beforeRenderSrc", scripts.before_render_src);
  json_read_string(triggers, "afterRender", scripts.after_render);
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
                       const demo_filesystem& fs) {
  if (path.empty()) return;
  text = inline_text + "\n" + read_with_includes(path, fs);
}

}  // namespace

void merge_trigger_scripts(trigger_scripts& scripts, const demo_filesystem& fs) {
  if (!scripts.merged) {
    scripts.merged = true;
    scripts.inline_on_load = scripts.on_load;
    scripts.inline_on_start = scripts.on_start;
    scripts.inline_before_render = scripts.before_render;
    scripts.inline_after_render = scripts.after_render;
  }
  merge_script_file(scripts.on_load, scripts.inline_on_load, scripts.on_load_src, fs);
  merge_script_file(scripts.on_start, scripts.inline_on_start, scripts.on_start_src, fs);
  merge_script_file(scripts.before_render, scripts.inline_before_render, scripts.before_render_src, fs);
  merge_script_file(scripts.after_render, scripts.inline_after_render, scripts.after_render_src, fs);
}

bool run_trigger_script(const bool* script_ready, const std::string& text,
                        const char* failure_text) {
  if (text.empty()) return true;
  static const bool not_ready = false;
  const bool& ready = script_ready != nullptr ? *script_ready : not_ready;
  if (script_engine_run(ready, text.c_str())) return true;
  show_error_box(failure_text);
  return false;
}
