/*
 * Turns one block of a JSON description into settings or a list of problems. read_sync_settings()
 * first rules out a block that is absent or not an object, then has settings_reader read the rate,
 * the path and the tracks in turn, where a problem in one does not stop the others. The reader
 * fills a local object that reaches the caller only if the problem list has not grown. Problems
 * point into the description, so it must outlive them.
 */
#include "sync/sync_settings.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <set>

#include "sync/sync_format.h"
#include "sync/sync_texts.h"
#include "sync/track_file.h"

namespace {

constexpr const char* block_key = "sync";

std::string key_path(const char* key) { return std::string(block_key) + "." + key; }

// A JSON number (never a boolean) that is finite and above zero.
bool positive_number(const Json::Value& value, double& out) {
  // `out` is also written for a number that is then refused, so it counts only when the result is
  // true.
  if (!value.isNumeric()) return false;
  out = value.asDouble();
  return std::isfinite(out) && out > 0.0;
}

// Rows per second that the time line and the editor's rows can both use:
// the editor's row is seconds x rate, its cursor seeks to row / rate.
bool usable_rate(double rate) { return std::isfinite(rate) && rate > 0.0 && std::isfinite(1.0 / rate); }

bool has_nul(const std::string& text) { return text.find('\0') != std::string::npos; }

class settings_reader {
public:
  settings_reader(const Json::Value& block, const std::vector<std::string>& player_uniforms,
                  sync_settings& settings, std::vector<sync_settings_problem>& problems)
      : block(block), player_uniforms(player_uniforms), settings(settings), problems(problems) {}

  void read() {
    read_rate();
    read_path();
    read_tracks();
  }

  bool ok() const { return problems.size() == problems_before; }

private:
  const Json::Value& block;
  const std::vector<std::string>& player_uniforms;
  sync_settings& settings;
  std::vector<sync_settings_problem>& problems;
  // Problems the caller's list already held are counted here, so ok() judges only those added
  // since. Members are initialized in declaration order, so this must stay below `problems`.
  const std::size_t problems_before = problems.size();

  void report(std::string message, std::string path, const Json::Value& at, const char* key = nullptr) {
    problems.push_back({std::move(message), std::move(path), &at, key});
  }

  bool positive_key(const char* key, double& out) {
    // A missing key reads as null, which is not numeric, so absence and a wrong type get the same
    // report.
    if (positive_number(block[key], out)) return true;
    report(std::string("\"") + key + "\" " + sync_texts::rate_not_positive, key_path(key), block, key);
    return false;
  }

  void read_rate() {
    const bool per_second = block.isMember("rowsPerSecond");
    const bool per_beat = block.isMember("bpm") || block.isMember("rowsPerBeat");
    // Either beat key alone selects that form: "bpm" next to "rowsPerSecond" is a conflict, and
    // "bpm" by itself leads to a report on "rowsPerBeat".
    if (per_second && per_beat) {
      report(sync_texts::rate_twice, block_key, block);
    } else if (per_second) {
      double rate = 0.0;
      if (positive_key("rowsPerSecond", rate)) {
        if (usable_rate(rate)) {
          settings.rows_per_second = rate;
        } else {
          report(sync_formatted(sync_texts::rate_per_second_unusable, rate), key_path("rowsPerSecond"), block,
                 "rowsPerSecond");
        }
      }
    } else if (per_beat) {
      double bpm = 0.0;
      double rows_per_beat = 0.0;
      // Evaluated on its own line because a short-circuiting && would hide a bad "rowsPerBeat"
      // behind a bad "bpm".
      const bool bpm_ok = positive_key("bpm", bpm);
      if (positive_key("rowsPerBeat", rows_per_beat) && bpm_ok) {
        // 120 bpm with 4 rows per beat gives 120 / 60 x 4 = 8 rows per second. Two finite factors
        // can still overflow to infinity or round to 0, hence the check of the result.
        const double rate = bpm / 60.0 * rows_per_beat;
        if (usable_rate(rate)) {
          settings.rows_per_second = rate;
          settings.rows_per_beat = rows_per_beat;
        } else {
          report(sync_formatted(sync_texts::rate_per_beat_unusable, rate), block_key, block);
        }
      }
    } else {
      report(sync_texts::rate_missing, block_key, block);
    }
  }

  void read_path() {
    const Json::Value& path = block["path"];
    if (path.isString() && has_nul(path.asString())) {
      report(sync_texts::path_with_nul, key_path("path"), block, "path");
    } else if (path.isString() && !path.asString().empty()) {
      settings.path = path.asString();
    } else {
      // Takes a missing key, a value of another type and an empty string alike.
      report(sync_texts::path_not_string, key_path("path"), block, "path");
    }
  }

  void read_tracks() {
    const Json::Value& tracks = block["tracks"];
    if (!tracks.isArray()) {
      report(sync_texts::tracks_not_array, key_path("tracks"), block, "tracks");
      return;
    }
    std::set<std::string> names;
    // Maps each shader name to the track that took it first, so that a clash can name both tracks.
    std::map<std::string, std::string> by_glsl_name;
    for (Json::ArrayIndex i = 0; i < tracks.size(); ++i) {
      const std::string at = key_path("tracks") + "[" + std::to_string(i) + "]";
      const Json::Value& name = tracks[i];
      if (!name.isString() || name.asString().empty()) {
        report(sync_texts::track_not_name, at, name);
        continue;
      }
      const std::string track = name.asString();
      // Names are handed on as C strings too, which a NUL would cut short.
      if (has_nul(track)) {
        report(sync_texts::track_with_nul, at, name);
        continue;
      }
      // The name enters the set before the shader name checks, so repeating a track those refused
      // is reported as a duplicate.
      if (!names.insert(track).second) {
        report(sync_formatted(sync_texts::track_twice, track.c_str()), at, name);
        continue;
      }
      const std::string glsl = glsl_track_name(track);
      if (std::find(player_uniforms.begin(), player_uniforms.end(), glsl) != player_uniforms.end()) {
        report(sync_formatted(sync_texts::glsl_name_of_player, track.c_str(), glsl.c_str()), at, name);
        continue;
      }
      // emplace() leaves an existing entry alone and returns it, so a third track with the same
      // shader name is also reported against the first.
      auto [earlier, added] = by_glsl_name.emplace(glsl, track);
      if (!added) {
        report(sync_formatted(sync_texts::glsl_name_shared, earlier->second.c_str(), track.c_str(), glsl.c_str()), at,
               name);
        continue;
      }
      settings.tracks.push_back(track);
    }
  }
};

}  // namespace

sync_block read_sync_settings(const Json::Value& description, const std::vector<std::string>& player_uniforms,
                              sync_settings& settings, std::vector<sync_settings_problem>& problems) {
  // The type is tested first because JsonCpp's isMember() expects an object; a description of
  // another type counts as having no block.
  if (!description.isObject() || !description.isMember(block_key)) return sync_block::absent;
  const Json::Value& block = description[block_key];
  if (!block.isObject()) {
    problems.push_back({sync_texts::block_not_object, block_key, &block, nullptr});
    return sync_block::invalid;
  }
  sync_settings read;
  settings_reader reader(block, player_uniforms, read, problems);
  reader.read();
  if (!reader.ok()) return sync_block::invalid;
  // Reached only without new problems, so the caller's settings keep their old content in the
  // other cases.
  settings = std::move(read);
  return sync_block::valid;
}
