#pragma once
// The four trigger scripts every effect carries ("triggers" in the
// description): their inline texts and the paths of their script files.

#include <string>
#include <json/value.h>

#include "effects/effect_messages.h"

class demo_filesystem;

struct trigger_scripts {
  std::string on_load;
  std::string on_start;
  std::string before_render;
  std::string after_render;
  std::string on_load_src;
  std::string on_start_src;
  std::string before_render_src;
  std::string after_render_src;

  // The inline texts as they stood before the first merge, so that a
  // repeated load (the flow retries a load that failed) merges the files
  // once, not once more per attempt.
  bool merged = false;
  std::string inline_on_load;
  std::string inline_on_start;
  std::string inline_before_render;
  std::string inline_after_render;
};

// Reads the eight keys of a "triggers" object; keys whose value is not a
// string leave their member as it is.
void read_trigger_keys(const Json::Value& triggers, trigger_scripts& scripts);
// Reads the entry's "triggers" when it is an object; true when it was one.
bool read_triggers(const Json::Value& entry, trigger_scripts& scripts);
// Sets each script to its inline text followed by "\n" and its script
// file's text, when it names a file.
void merge_trigger_scripts(trigger_scripts& scripts, const demo_filesystem& fs);
// Runs one trigger script: true when the text is empty or the script ran;
// otherwise shows `failure_text` in the error box and returns false.
bool run_trigger_script(const bool* script_ready, const std::string& text,
                        const char* failure_text);
