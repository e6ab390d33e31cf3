#pragma once
// The files an effect reads, as its entry names them: the one answer to
// "which files does this item use?" for the checker (is each there, do its
// includes resolve) and for watch (what to watch, what a change reloads).
// The files a text pulls in with "#include " lines are found by reading it.

#include <string>
#include <vector>

struct trigger_scripts;

struct effect_file {
  enum class kind { shader, script };
  // The key of the part's object that names the file (a script's key is in
  // its "triggers" object); null for the player's default vertex shader.
  const char* key = nullptr;
  std::string name;
  kind role = kind::shader;
  // False for a name the entry gives that the player never opens: a layers
  // effect's final pass is drawn with the default vertex shader, not with
  // its "final_vs".
  bool opened = true;
};

using effect_file_list = std::vector<effect_file>;

// The script files of the four triggers that name one.
void add_trigger_files(const trigger_scripts& triggers, effect_file_list& files);
