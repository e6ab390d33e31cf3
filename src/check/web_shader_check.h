#pragma once
// Every shader the demo's items use, checked for WebGL 2 as export-web will
// ship it (see gles/webgl_shader): a shader that neither the web player's
// rewrite nor the translator makes GLSL ES 3.00 is an error at the file and
// line the author wrote.

#include <map>
#include <string>

struct check_context;

// The shaders that need their translation in the exported archive, by
// resource name.
using web_translations = std::map<std::string, std::string>;

void check_web_shaders(check_context& context, web_translations* translations);
