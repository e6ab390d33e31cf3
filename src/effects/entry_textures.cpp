/*
 * Turns the images of a flow entry into GL textures, one texture name per list position.
 * upload_entry_textures creates and binds each texture, loads its asset if needed, and passes it
 * to upload_image, which checks the size limit and converts anything but three-channel data
 * through rgb_pixels. A position without a usable image keeps its texture name but gets no pixels,
 * so later textures keep their index. A GL context must be current for the upload, while
 * rgb_pixels makes no GL calls.
 */
#include "effects/entry_textures.h"

#include <iostream>

#include "assets/texture_asset.h"
#include "effects/drawing_gl_state.h"
#include "effects/effect_messages.h"

namespace {

// A missing list is treated as an empty one; the static vector gives the returned reference
// something that outlives the call.
const std::vector<texture_asset*>& entry_assets(const drawing_gl_state& gl) {
  static const std::vector<texture_asset*> none;
  return gl.texture_assets != nullptr ? *gl.texture_assets : none;
}

// The range of 1 to 4 channels is what the conversion in rgb_pixels relies on when it picks bytes
// from a pixel.
bool has_image(const texture_asset& asset) {
  return asset.pixels() != nullptr && asset.width() > 0 && asset.height() > 0 &&
         asset.channels() >= 1 && asset.channels() <= 4;
}

bool fits_texture_limit(const texture_asset& asset) {
  GLint max_size = 0;
  glGetIntegerv(GL_MAX_TEXTURE_SIZE, &max_size);
  return asset.width() <= max_size && asset.height() <= max_size;
}

// Works on whichever texture is bound to GL_TEXTURE_2D, so the caller binds first.
void upload_image(texture_asset& asset) {
  if (!has_image(asset)) return;  // nothing decoded: the texture stays empty
  if (!fits_texture_limit(asset)) {
    std::cout << effect_messages::texture_too_large << asset.path << std::endl;
    return;
  }
  // Declared outside the branch because pixels may point into it until glTexImage2D has read the
  // data.
  std::vector<unsigned char> converted;
  const unsigned char* pixels = asset.pixels();
  if (asset.channels() != 3) {
    converted = rgb_pixels(asset);
    pixels = converted.data();
  }
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB, asset.width(), asset.height(), 0, GL_RGB,
               GL_UNSIGNED_BYTE, pixels);
  glGenerateMipmap(GL_TEXTURE_2D);
}

}  // namespace

std::vector<unsigned char> rgb_pixels(const texture_asset& asset) {
  std::vector<unsigned char> rgb;
  if (!has_image(asset)) return rgb;
  // Widened before multiplying, so the pixel count is not computed in int.
  const std::size_t count = static_cast<std::size_t>(asset.width()) * static_cast<std::size_t>(asset.height());
  const std::size_t channels = static_cast<std::size_t>(asset.channels());
  const unsigned char* source = asset.pixels();
  rgb.resize(count * 3);
  for (std::size_t i = 0; i < count; ++i) {
    const unsigned char* pixel = source + i * channels;
    // One or two channels mean grey, with a second channel dropped as alpha: (90, 255) becomes
    // (90, 90, 90). With four channels (10, 20, 30, 255) becomes (10, 20, 30).
    const bool grey = channels < 3;
    rgb[i * 3 + 0] = pixel[0];
    rgb[i * 3 + 1] = grey ? pixel[0] : pixel[1];
    rgb[i * 3 + 2] = grey ? pixel[0] : pixel[2];
  }
  return rgb;
}

void upload_entry_textures(drawing_gl_state& gl, demo_filesystem& fs, GLint filter) {
  const std::vector<texture_asset*>& assets = entry_assets(gl);
  // Clamped before glGenTextures, which writes this many names into gl.textures.
  gl.texture_count = static_cast<std::int32_t>(
      assets.size() < static_cast<std::size_t>(max_entry_textures) ? assets.size()
                                                                   : max_entry_textures);
  glGenTextures(gl.texture_count, gl.textures);
  // Rows are packed without padding. A row of 5 RGB pixels is 15 bytes, and GL's default alignment
  // of 4 would step 16 bytes per row and shear the image.
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  for (std::int32_t i = 0; i < gl.texture_count; ++i) {
    texture_asset* asset = assets[static_cast<std::size_t>(i)];
    glBindTexture(GL_TEXTURE_2D, gl.textures[i]);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
    // Magnification accepts only GL_NEAREST or GL_LINEAR, so the shared filter has to be one of
    // these.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
    if (asset == nullptr) continue;
    if (!asset->loaded) asset->load(fs);
    upload_image(*asset);
  }
}
