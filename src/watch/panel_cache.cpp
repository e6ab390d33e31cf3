/*
 * Keeps the panels in two textures and moves their pixels in steps spread over two frames. After
 * make(), the caller draws into the first texture and names the areas with keep(); take_drawn()
 * copies them to the second, and copy_onto_frame() puts that one on the bound framebuffer.
 * Alongside, unshown_areas gathers what the screen may lack, which drawn_outside() checks to tell
 * whether a partial copy is enough. All of it needs the OpenGL context current.
 */
#include "watch/panel_cache.h"

#include <algorithm>
#include <string>

#include <GL/glew.h>

#include "effects/gl_program.h"
#include "watch/copy_state.h"
#include "watch/framebuffer_state.h"

namespace {

// The panel copied as two triangles of one rectangle, texel for pixel:
// software rasterisers turn exactly this into a plain copy of memory into
// a framebuffer without depth and stencil (into the window's, which has
// them, it is shaded as an opaque texture copy).
const char* const copy_vertex_text = R"(#version 150
uniform vec4 rect;
out vec2 uv;
void main() {
  const vec2 corners[6] = vec2[6](vec2(0.0, 0.0), vec2(1.0, 0.0), vec2(1.0, 1.0),
                                  vec2(0.0, 0.0), vec2(1.0, 1.0), vec2(0.0, 1.0));
  uv = mix(rect.xy, rect.zw, corners[gl_VertexID]);
  gl_Position = vec4(uv * 2.0 - 1.0, 0.0, 1.0);
}
)";
const char* const copy_fragment_text = R"(#version 150
uniform sampler2D panel;
in vec2 uv;
out vec4 colour;
void main() { colour = texture(panel, uv); }
)";

}  // namespace

panel_cache::~panel_cache() { close(); }

void panel_cache::open() {
  GLint units = 0;
  glGetIntegerv(GL_MAX_COMBINED_TEXTURE_IMAGE_UNITS, &units);
  // The last unit, 47 of 48 for instance; the sampler is pointed at it once here and the texture
  // bound there for each copy.
  copy_unit = std::max(units - 1, 0);
  GLuint program = 0;
  if (build_own_program(copy_vertex_text, copy_fragment_text, "colour", program)) {
    GLint previous = 0;
    glGetIntegerv(GL_CURRENT_PROGRAM, &previous);
    // glUniform1i() acts on the program in use, so this one is made current for a moment and the
    // former one put back.
    glUseProgram(program);
    glUniform1i(glGetUniformLocation(program, "panel"), copy_unit);
    glUseProgram(static_cast<GLuint>(previous));
    copy_rect_location = glGetUniformLocation(program, "rect");
  }
  copy_program = program;
  // Holds no attributes, as the shader makes its corners from gl_VertexID, but a core profile
  // draws nothing without a vertex array bound.
  glGenVertexArrays(1, &copy_vertex_array);
  uploaded_valid = false;
}

void panel_cache::close() {
  release();
  if (copy_program != 0) glDeleteProgram(copy_program);
  if (copy_vertex_array != 0) glDeleteVertexArrays(1, &copy_vertex_array);
  copy_program = 0;
  copy_vertex_array = 0;
  copy_rect_location = -1;
}

// A change of size drops the old pixels, so valid() is false until new ones are kept and taken.
// After making a new framebuffer it leaves that one bound; the texture binding is put back.
bool panel_cache::make(int width, int height) {
  if (framebuffer != 0 && width == cache_width && height == cache_height) return true;
  release();
  if (width <= 0 || height <= 0) return false;
  GLint previous_texture = 0;
  glGetIntegerv(GL_TEXTURE_BINDING_2D, &previous_texture);
  for (unsigned* texture : {&drawn_texture, &kept_texture}) {
    glGenTextures(1, texture);
    glBindTexture(GL_TEXTURE_2D, *texture);
    // Unsized, so that Mesa takes the layout of the data named (BGRA, the
    // window's own) and the copy onto the frame is a copy of memory.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width, height, 0, GL_BGRA, GL_UNSIGNED_BYTE, nullptr);
    // The default minifying filter expects mipmaps, and without them the texture would be
    // incomplete and not sample as drawn.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  }
  glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(previous_texture));
  glGenFramebuffers(1, &framebuffer);
  glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, drawn_texture, 0);
  if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
    release();
    return false;
  }
  cache_width = width;
  cache_height = height;
  // The rectangle uniform holds fractions of the cache's size, so the same pixel area needs new
  // values after a resize.
  uploaded_valid = false;
  return true;
}

void panel_cache::release() {
  if (framebuffer != 0) glDeleteFramebuffers(1, &framebuffer);
  if (drawn_texture != 0) glDeleteTextures(1, &drawn_texture);
  if (kept_texture != 0) glDeleteTextures(1, &kept_texture);
  framebuffer = 0;
  drawn_texture = 0;
  kept_texture = 0;
  cache_width = 0;
  cache_height = 0;
  // kept_areas and unshown_areas can stay as they are: with `kept` false, the next take_drawn()
  // replaces both.
  kept = false;
  pending = false;
  drawn_areas.clear();
}

void panel_cache::bind_for_drawing() const { glBindFramebuffer(GL_FRAMEBUFFER, framebuffer); }

void panel_cache::keep(const std::vector<pixel_rect>& shown, const std::vector<pixel_rect>& drawn) {
  // The latest list of shown areas replaces the one before, while the drawn areas add up until
  // they are taken.
  pending_shown = shown;
  // Drawn twice before they were taken: both are taken then.
  drawn_areas.insert(drawn_areas.end(), drawn.begin(), drawn.end());
  pending = true;
}

void panel_cache::take_drawn() {
  if (!pending) return;
  pending = false;
  // Shown anew (moved or sized): the screen has none of it yet.
  if (!kept || pending_shown != kept_areas) {
    unshown_areas = pending_shown;
  } else {
    // With two panels kept and one redrawn, that one alone is added; areas still waiting from
    // earlier frames stay in the list.
    unshown_areas.insert(unshown_areas.end(), drawn_areas.begin(), drawn_areas.end());
  }
  kept_areas = pending_shown;
  kept = true;
  if (drawn_areas.empty()) return;
  GLint previous_read = 0;
  GLint previous_texture = 0;
  glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &previous_read);
  glGetIntegerv(GL_TEXTURE_BINDING_2D, &previous_texture);
  glBindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer);
  glBindTexture(GL_TEXTURE_2D, kept_texture);
  for (const pixel_rect& area : drawn_areas) {
    if (area.empty()) continue;
    // Source and target have the same size, so each area keeps its position.
    glCopyTexSubImage2D(GL_TEXTURE_2D, 0, area.x, area.y, area.x, area.y, area.width, area.height);
  }
  glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(previous_texture));
  glBindFramebuffer(GL_READ_FRAMEBUFFER, static_cast<GLuint>(previous_read));
  drawn_areas.clear();
}

// With nothing kept the answer is true, which asks for a whole frame.
bool panel_cache::drawn_outside(const pixel_rect& within) const {
  if (!kept) return true;
  for (const pixel_rect& area : unshown_areas) {
    if (!area.empty() && !area.inside(within)) return true;
  }
  return false;
}

void panel_cache::copy_onto_frame(const pixel_rect* within) {
  if (!kept) return;
  // A partial copy leaves the list alone, since areas outside `within` have still not reached the
  // screen.
  if (within == nullptr) unshown_areas.clear();
  // Beyond `within`, the screen has the pixels already.
  const auto part = [within](const pixel_rect& area) { return within == nullptr ? area : area.within(*within); };
  if (copy_program == 0) {
    for (const pixel_rect& area : kept_areas) blit(part(area));
    return;
  }
  // Drawn, not blitted: a blit makes a software renderer finish the frame
  // first, where this draw joins the frame's own work.
  copy_state saved;
  // The shader places the rectangle as fractions of the cache's size; a viewport of that size puts
  // each texel on its own pixel.
  glViewport(0, 0, cache_width, cache_height);
  // A scissor left by the frame would cut the panels, blending would mix them with the scene and a
  // colour mask would drop channels.
  glDisable(GL_SCISSOR_TEST);
  glDisable(GL_BLEND);
  glDisable(GL_CULL_FACE);
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  glUseProgram(copy_program);
  glActiveTexture(static_cast<GLenum>(GL_TEXTURE0 + copy_unit));
  glBindTexture(GL_TEXTURE_2D, kept_texture);
  // A sampler object bound to this unit would override the texture's own nearest filtering.
  glBindSampler(static_cast<GLuint>(copy_unit), 0);
  glBindVertexArray(copy_vertex_array);
  for (const pixel_rect& area : kept_areas) draw(part(area));
}

void panel_cache::blit(const pixel_rect& area) const {
  if (area.empty()) return;
  framebuffer_state saved;
  glBindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer);
  // The scissor test also cuts blits.
  glDisable(GL_SCISSOR_TEST);
  glBlitFramebuffer(area.x, area.y, area.x + area.width, area.y + area.height, area.x, area.y,
                    area.x + area.width, area.y + area.height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
}

// In a cache of 800 by 640, an area at y 512, 800 wide and 128 high, gives the rectangle 0, 0.8,
// 1, 1.
void panel_cache::draw(const pixel_rect& area) {
  if (area.empty()) return;
  // A program keeps its uniforms between uses, so a single unchanged area is uploaded once.
  if (!uploaded_valid || area != uploaded) {
    const float width = static_cast<float>(cache_width);
    const float height = static_cast<float>(cache_height);
    glUniform4f(copy_rect_location, static_cast<float>(area.x) / width, static_cast<float>(area.y) / height,
                static_cast<float>(area.x + area.width) / width,
                static_cast<float>(area.y + area.height) / height);
    uploaded = area;
    uploaded_valid = true;
  }
  glDrawArrays(GL_TRIANGLES, 0, 6);
}
