#pragma once
// Triangles given in the description, drawn with a vertex and a fragment
// shader; scripts may read and replace them while the effect runs.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <json/value.h>

#include "effects/effect_files.h"
#include "effects/trigger_scripts.h"

class demo_filesystem;
class texture_asset;
struct geometry_gl_state;

class time_line_item_geometry {
public:
  time_line_item_geometry();
  time_line_item_geometry(const time_line_item_geometry& other);
  time_line_item_geometry& operator=(const time_line_item_geometry& other);
  // Moves hand the GL objects over: the moved-from effect owns none.
  time_line_item_geometry(time_line_item_geometry&& other) noexcept;
  time_line_item_geometry& operator=(time_line_item_geometry&& other) noexcept;
  virtual ~time_line_item_geometry();

  // False when a required key is missing or malformed; the lists are then
  // left untouched, while the triggers are still read.
  bool parse(const Json::Value& entry, std::int32_t target_width, std::int32_t target_height);
  bool load(const std::vector<texture_asset*>* texture_assets, demo_filesystem& fs, bool* script_ready, bool render_to_texture);
  bool start(std::int32_t width, std::int32_t height, bool* script_ready);
  bool render(float time, bool* script_ready);
  bool stop();
  // "vs_src", "fs_src" and the trigger script files.
  void list_files(effect_file_list& files) const;

  // Colour texture of the render target (0 without one).
  std::uint32_t render_texture() const;
  const geometry_gl_state& gl_state() const { return *gl; }

  std::string vs_src;
  std::string fs_src;
  std::string vertex_source;
  std::string fragment_source;
  std::vector<float> vertices;
  std::vector<std::uint32_t> elements;
  trigger_scripts triggers;

private:
  bool guarded_run(const bool* script_ready, trigger_kind kind, const char* failure_text,
                   bool& adopted);
  void seed_script_geometry() const;
  void adopt_script_geometry();

  std::unique_ptr<geometry_gl_state> gl;
};
