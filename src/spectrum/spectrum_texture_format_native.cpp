/*
 * Gives the texture 32-bit float texels, one red channel each.
 */
#include "spectrum/spectrum_texture_format.h"

GLint spectrum_internal_format() { return GL_R32F; }
