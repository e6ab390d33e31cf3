/*
 * Checks how the description's parts refer to each other, using what the engine has already
 * parsed: the default music must lead to an asset, assets should be used, and a flow item should
 * not list more textures than can be bound. Each finding is placed at the JSON element concerned,
 * which is found by matching positions in the JSON lists with positions in the engine's lists.
 */
#include "check/reference_check.h"

#include <string>

#include "check/asset_list.h"
#include "check/check_context.h"
#include "check/check_texts.h"
#include "check/description_source.h"
#include "check/problem_list.h"
#include "core/demo_engine.h"

namespace {

// Texture units an entry's textures are bound to; the rest are not used.
constexpr std::size_t texture_units = 16;

void check_default_music(check_context& context) {
  demo_engine& engine = context.engine;
  if (engine.choose_default_music()) return;
  const Json::Value& root = engine.parsed_description();
  const Json::Value* configuration = description_source::member(root, "configuration");
  const Json::Value* name =
      configuration != nullptr ? description_source::member(*configuration, "defaultMusic") : nullptr;
  // Two failures are told apart: a name that leads to no asset is reported at the name itself,
  // while a missing or non-string name is reported at the configuration, or at the root when there
  // is none.
  if (name != nullptr && name->isString()) {
    context.problems.add(context.source.problem_at(
        *configuration, "defaultMusic", check_severity::error,
        check_texts::no_music_asset + name->asString() + check_texts::no_music_asset_end));
  } else {
    context.problems.add(context.source.problem_at(
        configuration != nullptr ? *configuration : root, nullptr, check_severity::error,
        check_texts::no_default_music));
  }
}

// Compares addresses, not names, so a texture counts as used only if an item points at that very
// element of the engine's list. Two assets with the same ref are therefore judged separately.
bool texture_used(const demo_engine& engine, const texture_asset* asset) {
  for (const flow_item& item : engine.flow_items())
    for (const texture_asset* used : item.textures)
      if (used == asset) return true;
  return false;
}

void check_unused_assets(check_context& context) {
  const demo_engine& engine = context.engine;
  const std::vector<const Json::Value*> textures = asset_elements(engine.parsed_description(), "textures");
  const std::vector<texture_asset>& texture_list = engine.texture_list();
  // Element i of the JSON is taken to describe asset i of the engine. Both bounds are tested so
  // that lists of unequal length are never read past the shorter one.
  for (std::size_t i = 0; i < textures.size() && i < texture_list.size(); ++i) {
    if (texture_used(engine, &texture_list[i])) continue;
    context.problems.add(context.source.problem_at(
        *textures[i], "ref", check_severity::warning,
        check_texts::unused_texture + texture_list[i].ref + check_texts::unused_end));
  }
  const std::vector<const Json::Value*> music = asset_elements(engine.parsed_description(), "music");
  const std::vector<audio_asset>& music_list = engine.music_list();
  bool default_found = false;
  for (std::size_t i = 0; i < music.size() && i < music_list.size(); ++i) {
    // Only the first asset of the default music's name is ever played.
    if (!default_found && music_list[i].ref == engine.default_music_name()) {
      // Later assets with the same ref fail the test above and get the warning.
      default_found = true;
      continue;
    }
    context.problems.add(context.source.problem_at(
        *music[i], "ref", check_severity::warning,
        check_texts::unused_music + music_list[i].ref + check_texts::unused_end));
  }
}

void check_texture_counts(check_context& context) {
  // The entries run parallel to the flow items. When they could not be matched the list is empty
  // and this check does nothing.
  for (std::size_t i = 0; i < context.item_entries.size(); ++i) {
    const std::size_t count = context.engine.flow_items()[i].textures.size();
    // An item with 16 textures passes; one with 17 is reported with its count.
    if (count <= texture_units) continue;
    context.problems.add(context.source.problem_at(
        *context.item_entries[i], "textures", check_severity::warning,
        check_texts::too_many_textures + std::to_string(count) + check_texts::too_many_textures_end));
  }
}

}  // namespace

void check_references(check_context& context) {
  // Runs first, so the engine has made its choice of music before check_unused_assets compares the
  // refs with the default name.
  check_default_music(context);
  check_unused_assets(context);
  check_texture_counts(context);
}
