#pragma once
// One full-screen fragment shader drawn over the window with the default
// vertex shader "data/base3.vs"; also the final pass of a multi-layer effect.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <json/value.h>

#include "effects/effect_files.h"
#include "effects/trigger_scripts.h"

class demo_filesystem;
class texture_asset;
struct single_shader_gl_state;

class time_line_item_single_shader {
public:
  // The vertex shader every single-shader effect is drawn with.
  static constexpr const char* default_vertex_shader_name = "data/base3.vs";

  time_line_item_single_shader();
  time_line_item_single_shader(const time_line_item_single_shader& other);
  time_line_item_single_shader& operator=(const time_line_item_single_shader& other);
  // Moves hand the GL objects over: the moved-from effect owns none.
  time_line_item_single_shader(time_line_item_single_shader&& other) noexcept;
  time_line_item_single_shader& operator=(time_line_item_single_shader&& other) noexcept;
  virtual ~time_line_item_single_shader();

  // False when "src" is missing or not a string.
  bool parse(const Json::Value& entry);
  bool load(const std::vector<texture_asset*>* texture_assets, demo_filesystem& fs, bool* script_ready, bool render_to_texture);
  bool start(std::int32_t width, std::int32_t height, bool* script_ready);
  bool render(float time, bool* script_ready);
  bool stop();
  // The default vertex shader, "src" and the trigger script files.
  void list_files(effect_file_list& files) const;

  void set_filtering(bool value);
  void clear_layer_textures();
  bool add_layer_texture(std::uint32_t texture);
  // Draws the loaded program once out of sight with `layer_textures` bound
  // after the entry textures, as a final pass draws (see draw_warm_up.h).
  void warm_up(const std::vector<std::uint32_t>& layer_textures) const;

  const single_shader_gl_state& gl_state() const { return *gl; }

  std::string src;
  std::string vertex_source;
  std::string fragment_source;
  trigger_scripts triggers;
  std::vector<float> vertices;
  std::vector<std::uint32_t> elements;

private:
  void print_found_scripts() const;

  std::unique_ptr<single_shader_gl_state> gl;
};
