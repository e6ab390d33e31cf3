#pragma once
// The textures of a flow entry, uploaded once per effect at load and bound
// on units 0 to 15 at start.

#include <cstdint>
#include <vector>
#include <GL/glew.h>

class demo_filesystem;
class texture_asset;
struct drawing_gl_state;

// Uploads the first 16 textures of the entry's list (loading those not yet
// loaded) with the given filter for minification and magnification.
void upload_entry_textures(drawing_gl_state& gl, demo_filesystem& fs, GLint filter);

// The asset's pixels as tightly packed 8-bit RGB: grey is replicated and
// alpha dropped. Empty when the asset holds no usable image.
std::vector<unsigned char> rgb_pixels(const texture_asset& asset);
