#pragma once
// The four trigger scripts every effect carries ("triggers" in the
// description): their inline texts and the paths of their script files.

#include <string>
#include <json/value.h>

#include "effects/effect_messages.h"
#include "resources/source_map.h"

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

  // Where each line of each script file (with its includes) came from, so
  // that a failure's line can be shown in the file the author wrote.
  source_map on_load_lines;
  source_map on_start_lines;
  source_map before_render_lines;
  source_map after_render_lines;

  // Where each inline text stands in the description ("data/demo.json:12"),
  // for the line that names a script which ran past its time limit; empty
  // when the reader could not tell.
  std::string on_load_place;
  std::string on_start_place;
  std::string before_render_place;
  std::string after_render_place;

  // A per-frame script that ran past its time limit is not run again for
  // this item; a fresh copy of the item runs it again.
  bool before_render_dropped = false;
  bool after_render_dropped = false;
};

enum class trigger_kind { on_load, on_start, before_render, after_render };

// Reads the eight keys of a "triggers" object; keys whose value is not a
// string leave their member as it is.
void read_trigger_keys(const Json::Value& triggers, trigger_scripts& scripts);
// Reads the entry's "triggers" when it is an object; true when it was one.
bool read_triggers(const Json::Value& entry, trigger_scripts& scripts);
// Sets each script to its inline text followed by "\n" and its script
// file's text, when it names a file.
void merge_trigger_scripts(trigger_scripts& scripts, const demo_filesystem& fs);
// Runs one trigger script against its time limit (per frame for the render
// scripts, start-up for the others): true when the text is empty, the
// script was dropped or it ran; otherwise shows `failure_text` in the error
// box and returns false. A script that ran past its time or memory limit
// first gets one line that names it; a render script is then dropped. A
// script that threw or did not parse first gets the line that says why
// (script_failure_text.h). A script ended by a
// stop request fails without a message: the demo is ending.
bool run_trigger_script(const bool* script_ready, trigger_scripts& scripts, trigger_kind kind,
                        const char* failure_text);
// The text of one of the four scripts.
const std::string& trigger_script_text(const trigger_scripts& scripts, trigger_kind kind);
