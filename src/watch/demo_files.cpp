/*
 * Builds sets of file names from what the engine holds now. Text files go through add_text, which
 * follows their includes; textures, music and sync tracks are added by name alone. The set for the
 * whole demo is the union of the description's and each item's, and shares_a_file tests such a set
 * against the changed names.
 */
#include "watch/demo_files.h"

#include <filesystem>
#include <system_error>

#include "assets/texture_asset.h"
#include "core/core_texts.h"
#include "core/demo_engine.h"
#include "core/flow_item.h"
#include "resources/resource_reader.h"
#include "resources/source_map.h"

namespace {

// A text resource and the files its "#include " lines name. A missing file
// is not read (it has no includes), so reading it prints nothing.
void add_text(const std::string& name, const demo_filesystem& fs, file_set& files) {
  // Without this test an empty name would enter the set as if it were a file.
  if (name.empty()) return;
  files.insert(name);
  std::error_code error;
  if (!std::filesystem::is_regular_file(name, error)) return;
  source_map origins;
  read_with_includes(name, fs, origins);
  // Lines count from 1. Each line of the expanded text is traced to the file it came from, and the
  // set drops the repeats.
  for (std::size_t line = 1; line <= origins.line_count(); ++line) {
    const source_location where = origins.locate(static_cast<std::int64_t>(line));
    if (!where.file.empty()) files.insert(where.file);
  }
}

void add_config_script(const Json::Value& configuration, const char* key,
                       const demo_filesystem& fs, file_set& files) {
  // Looking up a key in a const Json::Value that is neither object nor null is an error in
  // JsonCpp. A missing key gives a null value, which the isString() test turns away.
  if (!configuration.isObject()) return;
  const Json::Value& name = configuration[key];
  if (name.isString()) add_text(name.asString(), fs, files);
}

}  // namespace

file_set description_files(const demo_engine& engine) {
  file_set files;
  const demo_filesystem& fs = engine.files();
  add_text(core_texts::description_name, fs, files);
  const Json::Value& description = engine.parsed_description();
  if (description.isObject()) {
    const Json::Value& configuration = description["configuration"];
    add_config_script(configuration, "onLoadSrc", fs, files);
    add_config_script(configuration, "onStartSrc", fs, files);
  }
  return files;
}

file_set item_files(const flow_item& item, const demo_engine& engine) {
  const demo_filesystem& fs = engine.files();
  file_set files;
  for (const effect_file& file : item.files()) {
    if (file.opened) add_text(file.name, fs, files);
  }
  for (const texture_asset* texture : item.textures) files.insert(texture->path);
  return files;
}

file_set demo_files(const demo_engine& engine) {
  file_set files = description_files(engine);
  for (const flow_item& item : engine.flow_items()) {
    const file_set used = item_files(item, engine);
    files.insert(used.begin(), used.end());
  }
  if (!engine.music_file().empty()) files.insert(engine.music_file());
  const sync_tracks& tracks = engine.sync_tracks_in_use();
  for (std::size_t i = 0; i < tracks.size(); ++i) files.insert(tracks.file_name(i));
  return files;
}

// Looks up each changed name in the set and stops at the first match: {a, b} against {b, c} is
// true at b. If either set is empty the answer is false.
bool shares_a_file(const file_set& files, const file_set& changed) {
  for (const std::string& name : changed) {
    if (files.count(name) != 0) return true;
  }
  return false;
}
