#pragma once
// The one object that holds everything a demo needs for its whole life: the
// configuration read from the description, the asset lists, the two flow
// lists, the parsed description, the music that is played, the resource
// reader and the window.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <json/value.h>

#include "assets/audio_asset.h"
#include "assets/texture_asset.h"
#include "core/flow_item.h"
#include "resources/demo_filesystem.h"

struct GLFWwindow;

class demo_engine {
public:
  // Configuration; the description may change these (see the description
  // reader for the keys).
  bool native_screen = true;
  bool windowed = false;
  std::int32_t width = 0;
  std::int32_t height = 0;
  bool pre_load_all = true;
  std::string default_music;
  std::string on_load;
  std::string on_start;

  bool script_ready = false;
  std::vector<texture_asset> textures;
  std::vector<audio_asset> music_assets;
  std::vector<flow_item> active_items;
  std::vector<flow_item> pending_items;
  bool description_loaded = false;
  Json::Value description;
  demo_filesystem* description_reader = nullptr;
  audio_asset music;
  demo_filesystem filesystem;
  std::int32_t window_width = 0;
  std::int32_t window_height = 0;
  GLFWwindow* window = nullptr;

  // Called after every buffer swap of the frame loop; empty unless a
  // benchmark measures the player.
  std::function<void()> frame_observer;

  demo_engine() = default;
  ~demo_engine();
  demo_engine(const demo_engine&) = delete;
  demo_engine& operator=(const demo_engine&) = delete;

  // The three phases, in this order; run and shutdown only after init
  // returned true.
  bool init();
  bool run();
  bool shutdown();

  // Reading the description (demo_description.cpp, flow_parsing.cpp).
  bool load_description(demo_filesystem& reader);
  bool parse_description();
  bool parse_flow();
  bool choose_default_music();

  // GLFW key callback: ESC pressed asks the window to close.
  static void on_key(GLFWwindow* window, int key, int scancode, int action, int mods);

private:
  bool script_engine_started = false;

  bool open_window();
  bool fatal_error(const char* message);
  bool preload();
  void activate_items(float demo_time);
  void draw_first_item(float demo_time);
  void remove_ended_items(float demo_time);
};
