// The flow item's own rules, apart from its effects: start only once loaded
// and only until it succeeded, and an item of no kind does nothing.

#include <gtest/gtest.h>

#include <json/value.h>

#include "core/flow_item.h"
#include "resources/demo_filesystem.h"

TEST(core_flow_item, an_item_of_no_kind_fails_to_parse_and_never_loads) {
  flow_item item;
  Json::Value entry(Json::objectValue);
  entry["effectName"] = "named";
  EXPECT_FALSE(item.parse(entry, 0, 0));
  EXPECT_EQ(item.name, "named");
  demo_filesystem fs;
  bool script_ready = false;
  EXPECT_FALSE(item.load(fs, &script_ready));
  EXPECT_FALSE(item.is_loaded());
  EXPECT_FALSE(item.render(1.0f, &script_ready));
  EXPECT_FALSE(item.stop());
}

TEST(core_flow_item, start_needs_a_loaded_item_and_is_not_repeated_once_it_succeeded) {
  flow_item item;
  item.type = effect_single_shader;
  bool script_ready = false;
  EXPECT_FALSE(item.start(64, 64, &script_ready));
  EXPECT_FALSE(item.started);

  // A started item answers true without calling its effect again: the effect
  // here was never loaded, so a call would have to fail.
  item.loaded = true;
  item.started = true;
  EXPECT_TRUE(item.start(64, 64, &script_ready));
}

TEST(core_flow_item, parse_keeps_the_name_whatever_the_effect_says) {
  flow_item item;
  item.type = effect_geometry;
  Json::Value entry(Json::objectValue);
  entry["effectName"] = "wire";
  EXPECT_FALSE(item.parse(entry, 0, 0));  // no vertices
  EXPECT_EQ(item.name, "wire");

  flow_item numbered;
  numbered.type = effect_geometry;
  entry["effectName"] = 7;
  numbered.parse(entry, 0, 0);
  EXPECT_EQ(numbered.name, "");
}
