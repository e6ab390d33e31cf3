/*
 * Reads the "sync" block into settings and reports its problems; the three further checks run only
 * when the block is valid. They look at whether a track's name can be declared in GLSL, whether
 * its file is present and can be decoded, and whether the shaders' float uniforms are set by
 * something. The last one compares declarations with the GLSL names of the tracks, so it relies on
 * the same name conversion as the first.
 */
#include "check/sync_check.h"

#include <regex>
#include <set>
#include <string>
#include <vector>

#include "check/check_context.h"
#include "check/check_texts.h"
#include "check/description_source.h"
#include "check/problem_list.h"
#include "check/resource_probe.h"
#include "core/demo_engine.h"
#include "effects/player_uniforms.h"
#include "resources/resource_reader.h"
#include "resources/source_map.h"
#include "sync/glsl_names.h"
#include "sync/sync_format.h"
#include "sync/sync_settings.h"
#include "sync/sync_texts.h"
#include "sync/track_file.h"

namespace {

// A track whose GLSL name no shader can declare plays, for scripts; a
// shader written for it does not compile, or never gets its value.
void check_glsl_names(check_context& context) {
  // Read from the description rather than from the settings, because the problem needs the JSON
  // node of the name to be placed on.
  const Json::Value& names = context.engine.parsed_description()["sync"]["tracks"];
  for (Json::ArrayIndex i = 0; i < names.size(); ++i) {
    const std::string track = names[i].asString();
    const std::string glsl = glsl_track_name(track);
    const char* reason = undeclarable_glsl_name(glsl);
    // A null reason means the name can be declared.
    if (reason == nullptr) continue;
    context.problems.add(context.source.problem_at(
        names[i], nullptr, check_severity::warning,
        sync_formatted(sync_texts::glsl_name_undeclarable, track.c_str(), glsl.c_str(), reason)));
  }
}

void check_track_files(check_context& context, const sync_settings& settings) {
  const Json::Value& names = context.engine.parsed_description()["sync"]["tracks"];
  for (Json::ArrayIndex i = 0; i < names.size(); ++i) {
    if (!names[i].isString()) continue;
    const std::string track = names[i].asString();
    const std::string file = track_file_name(settings.path, track);
    const resource_presence presence = context.resources.find(file);
    if (presence != resource_presence::present) {
      context.problems.add(context.source.problem_at(
          names[i], nullptr, check_severity::warning,
          resource_probe::absence_message(file, presence) + check_texts::track_without_file));
      // Without a file there is nothing to decode, so the track gets this one warning and the next
      // is tried.
      continue;
    }
    std::vector<sync_key> keys;
    std::string damage;
    // The decoded keys are dropped; only success matters here, and on failure the damage text
    // completes the message. The problem is placed on the track file, not on the description.
    if (!decode_track_file(read_resource(context.engine.files(), file), keys, damage)) {
      check_problem problem;
      problem.where.file = file;
      problem.message = check_texts::track_damaged + damage;
      context.problems.add(problem);
    }
  }
}

// Every `uniform float NAME;` of a shader, at the line its author wrote.
void check_uniforms_of(check_context& context, const std::string& shader, const std::set<std::string>& set) {
  source_map lines;
  const std::string text = context.resources.read_with_includes(shader, lines, context.problems);
  // Matches one plain name per declaration: "uniform float a;" does, while "uniform float a, b;"
  // and "uniform float a[2];" do not.
  static const std::regex declaration(R"(\buniform\s+(?:(?:lowp|mediump|highp)\s+)?float\s+(\w+)\s*;)");
  std::int64_t line = 1;
  std::size_t counted_to = 0;
  for (auto match = std::sregex_iterator(text.begin(), text.end(), declaration); match != std::sregex_iterator();
       ++match) {
    const std::string name = (*match)[1].str();
    if (set.count(name) != 0) continue;
    const auto at = static_cast<std::size_t>(match->position(0));
    for (; counted_to < at; ++counted_to) line += text[counted_to] == '\n' ? 1 : 0;
    const source_location origin = lines.locate(line);
    check_problem problem;
    problem.severity = check_severity::warning;
    // A line the map cannot place is shown at the shader itself.
    problem.where.file = origin.file.empty() ? shader : origin.file;
    problem.where.line = origin.line;
    problem.message = check_texts::uniform_not_track + name + check_texts::uniform_not_track_end;
    context.problems.add(problem);
  }
}

void check_uniforms(check_context& context, const sync_settings& settings) {
  // The uniforms the player sets itself, and every track's.
  std::set<std::string> set = {player_uniforms::time};
  // Track names are converted before they are stored, as shaders declare the GLSL form and not the
  // track's own name.
  for (const std::string& track : settings.tracks) set.insert(glsl_track_name(track));
  std::set<std::string> shaders;
  for (std::size_t i = 0; i < context.item_entries.size(); ++i) {
    for (const checked_part& part : parts_of(context.engine.flow_items()[i], *context.item_entries[i])) {
      for (const checked_part::named_shader& shader : part.shaders) shaders.insert(shader.name);
    }
  }
  // Going through a set keeps a shader used by several items from being checked twice.
  for (const std::string& shader : shaders) {
    if (context.resources.find(shader) == resource_presence::present) check_uniforms_of(context, shader, set);
  }
}

}  // namespace

void check_sync(check_context& context) {
  sync_settings settings;
  std::vector<sync_settings_problem> problems;
  // The player's own uniform names are passed in along with the description; problems found are
  // collected and reported below.
  const sync_block block =
      read_sync_settings(context.engine.parsed_description(), player_uniforms::names(), settings, problems);
  for (const sync_settings_problem& problem : problems) {
    context.problems.add(context.source.problem_at(*problem.at, problem.key, check_severity::error, problem.message));
  }
  // Problems are reported before this return, so a block that is not valid still tells the author
  // why. The checks below depend on its track list and path.
  if (block != sync_block::valid) return;
  check_glsl_names(context);
  check_track_files(context, settings);
  check_uniforms(context, settings);
}
