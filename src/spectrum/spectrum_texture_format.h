#pragma once
// The spectrum texture's internal format: 32-bit floats where the GL can
// filter them linearly (desktop GL); WebGL 2 filters 16-bit floats only,
// unless an extension says otherwise, so the browser takes those.

#include <GL/glew.h>

GLint spectrum_internal_format();
