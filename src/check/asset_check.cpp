/*
 * Decodes the textures and the default music through the engine and records each failure at the
 * "path" of the asset's entry in the description. Both checks use one index for the engine's asset
 * list and for the description's elements, which holds only while asset_elements() picks the same
 * entries in the same order as the engine did. The music's length goes into the context, which
 * keeps its earlier value when the music is not present or does not decode.
 */
#include "check/asset_check.h"

#include <sstream>

#include "check/asset_list.h"
#include "check/check_context.h"
#include "check/check_texts.h"
#include "check/description_source.h"
#include "check/problem_list.h"
#include "check/resource_probe.h"
#include "core/demo_engine.h"

namespace {

void check_textures(check_context& context, bool verbose) {
  demo_engine& engine = context.engine;
  const std::vector<const Json::Value*> elements = asset_elements(engine.parsed_description(), "textures");
  for (std::size_t i = 0; i < elements.size() && i < engine.texture_list().size(); ++i) {
    const texture_asset& texture = engine.texture_list()[i];
    // Only a file that is present is judged here; any other is passed over without a message.
    if (context.resources.find(texture.path) != resource_presence::present) continue;
    if (!engine.decode_texture(i)) {
      context.problems.add(context.source.problem_at(*elements[i], "path", check_severity::error,
                                                     check_texts::texture_not_decoded));
    } else if (verbose) {
      std::ostringstream found;
      found << check_texts::texture_decoded << texture.width() << 'x' << texture.height() << ", "
            << texture.channels() << check_texts::texture_channels;
      context.problems.add(
          context.source.problem_at(*elements[i], "path", check_severity::note, found.str()));
    }
  }
}

// Looks for the first entry that carries the default music's name; when none does, nothing is
// added and the length stays as it was.
void check_music(check_context& context, bool verbose) {
  demo_engine& engine = context.engine;
  const std::vector<const Json::Value*> elements = asset_elements(engine.parsed_description(), "music");
  for (std::size_t i = 0; i < elements.size() && i < engine.music_list().size(); ++i) {
    const audio_asset& music = engine.music_list()[i];
    if (music.ref != engine.default_music_name()) continue;
    if (context.resources.find(music.path) == resource_presence::present) {
      double seconds = 0.0;
      std::string refusal;
      if (!engine.probe_music(i, seconds, refusal)) {
        // A reason given by the engine wins; without one, the archive's message names the MP3 rule
        // and loose files get the general one.
        const bool archive = engine.files().state() == state_archive;
        const std::string why = !refusal.empty() ? check_texts::music_refused + refusal
                                : archive        ? check_texts::music_not_mp3
                                                 : check_texts::music_not_decoded;
        context.problems.add(
            context.source.problem_at(*elements[i], "path", check_severity::error, why));
      } else {
        // Kept whether or not verbose is set, since verbose governs only the note.
        context.music_seconds = seconds;
        if (verbose) {
          std::ostringstream found;
          found << check_texts::music_decoded << seconds << check_texts::music_seconds;
          context.problems.add(
              context.source.problem_at(*elements[i], "path", check_severity::note, found.str()));
        }
      }
    }
    return;  // the first asset of that name is the one played
  }
}

}  // namespace

void check_assets(check_context& context, bool verbose) {
  check_textures(context, verbose);
  check_music(context, verbose);
}
