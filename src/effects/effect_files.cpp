/*
 * Appends one script record to the list for each trigger that names a file, in the order load,
 * start, before render, after render.
 */
#include "effects/effect_files.h"

#include "effects/trigger_scripts.h"

void add_trigger_files(const trigger_scripts& triggers, effect_file_list& files) {
  const struct {
    const char* key;
    const std::string& name;
  } named[] = {{"onLoadSrc", triggers.on_load_src},
               {"onStartSrc", triggers.on_start_src},
               {"beforeRenderSrc", triggers.before_render_src},
               {"afterRenderSrc", triggers.after_render_src}};
  for (const auto& script : named) {
    // An empty name means the trigger has no script file, so nothing is added for it.
    if (!script.name.empty()) files.push_back({script.key, script.name, effect_file::kind::script, true});
  }
}
