#pragma once
// The overlay's panels kept as pixels. A software rasteriser spends more on
// ImGui's blended, textured triangles than on a simple scene, so the panels
// are drawn opaque into a texture of their own and copied onto each frame;
// they are drawn again only when what they show changes.
//
// ImGui draws into one texture; the panels' areas are copied from there
// into a second, which is only ever sampled. Mesa's software renderer keeps
// a texture once drawn into as a target of its finished batches, and
// whenever such a texture is read it first finishes the frame in progress:
// a copy made while the demo's frame is recorded cuts that frame in two.
// So what ImGui drew is taken into the sampled texture at the start of the
// next frame, when nothing is in progress, and shows from that frame on.
// Only the areas drawn again are copied.

#include <vector>

#include "watch/pixel_rect.h"

class panel_cache {
public:
  panel_cache() = default;
  ~panel_cache();
  panel_cache(const panel_cache&) = delete;
  panel_cache& operator=(const panel_cache&) = delete;

  // The copy's program and vertex array; without them, copies are blits.
  void open();
  void close();

  // Textures of the framebuffer's size (kept while the size stays); false
  // when none could be made.
  bool make(int width, int height);
  int width() const { return cache_width; }
  int height() const { return cache_height; }
  // Binds the texture ImGui draws into; the caller saves the framebuffer
  // state around it.
  void bind_for_drawing() const;
  // The areas to show, copied onto each frame by copy_onto_frame(), and
  // those of them just drawn again (the others keep their pixels), from
  // the next take_drawn() on.
  void keep(const std::vector<pixel_rect>& shown, const std::vector<pixel_rect>& drawn);
  // At the start of a frame: what was kept since is taken into the sampled
  // texture.
  void take_drawn();
  bool valid() const { return kept; }
  void invalidate() {
    kept = false;
    pending = false;
    drawn_areas.clear();
  }
  // The kept areas over the frame being drawn: all of them, or with
  // `within` only those over that area (the others are on the screen
  // already, from the last frame that copied them all).
  void copy_onto_frame(const pixel_rect* within = nullptr);
  // Something was drawn outside `within` since all the areas were last
  // copied: the whole frame must go to the screen.
  bool drawn_outside(const pixel_rect& within) const;

private:
  void release();
  void blit(const pixel_rect& area) const;
  void draw(const pixel_rect& area);

  unsigned copy_program = 0;
  unsigned copy_vertex_array = 0;
  int copy_rect_location = -1;
  int copy_unit = 0;
  // The area the program's rectangle uniform holds: set only when it changes.
  pixel_rect uploaded;
  bool uploaded_valid = false;
  unsigned framebuffer = 0;
  unsigned drawn_texture = 0;
  unsigned kept_texture = 0;
  int cache_width = 0;
  int cache_height = 0;
  bool kept = false;
  std::vector<pixel_rect> kept_areas;
  // Kept and not yet taken into the sampled texture.
  std::vector<pixel_rect> pending_shown;
  bool pending = false;
  std::vector<pixel_rect> drawn_areas;
  // Drawn since all the areas were last copied onto a frame.
  std::vector<pixel_rect> unshown_areas;
};
