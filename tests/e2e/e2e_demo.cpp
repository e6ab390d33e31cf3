/*
 * Builds the pieces of a small demo inside a temporary folder: shaders, a tone, an image, and the
 * JSON text of flow entries. The writers put files on disk, while the entry builders only return
 * strings that the caller places in its own demo.json. Geometry entries name data/geo.vs and
 * data/geo.fs, so write_shaders must have run on the same folder before such a demo is played.
 */
#include "e2e/e2e_demo.h"

#include <sstream>

namespace e2e {

namespace {

// Default stream formatting keeps six significant digits and drops trailing zeros, so 0.3 gives
// "0.3" and 1.0 gives "1".
std::string number(double value) {
  std::ostringstream out;
  out << value;
  return out.str();
}

}  // namespace

void write_shaders(const temp_folder& folder) {
  // The text starts right after the opening parenthesis because GLSL wants #version ahead of
  // everything but blanks and comments.
  const std::string vertex = R"(#version 420 core
layout(location = 0) in vec3 position;
layout(location = 1) in vec3 colour;
layout(location = 2) in vec2 uv;
out vec3 v_colour;
out vec2 v_uv;
void main() { gl_Position = vec4(position, 1.0); v_colour = colour; v_uv = uv; }
)";
  folder.write("data/base3.vs", vertex);
  folder.write("data/geo.vs", vertex);
  folder.write("data/geo.fs", R"(#version 420 core
in vec3 v_colour;
out vec4 outColor;
void main() { outColor = vec4(v_colour, 1.0); }
)");
}

void write_solid_shader(const temp_folder& folder, const std::string& name, float r, float g, float b) {
  folder.write(name, "#version 420 core\nout vec4 outColor;\nuniform float iTime;\n"
                     "void main() { outColor = vec4(" + number(r) + ", " + number(g) + ", " +
                         number(b) + ", 1.0); }\n");
}

bool write_tone(const temp_folder& folder, const std::string& name, double seconds, int frequency) {
  const std::string path = (folder.path() / name).string();
  fs::create_directories(fs::path(path).parent_path());
  // The path sits in single quotes for the shell, so it must not contain one itself.
  run("sox -n -r 44100 -c 1 '" + path + "' synth " + number(seconds) + " sine " +
      std::to_string(frequency) + " vol 0.5 2>/dev/null");
  // Success is judged by the file, not by the command's output; existence is tested first because
  // file_size throws on a missing file.
  return fs::exists(path) && fs::file_size(path) > 0;
}

bool write_image(const temp_folder& folder, const std::string& name, const std::string& colour) {
  const std::string path = (folder.path() / name).string();
  fs::create_directories(fs::path(path).parent_path());
  run("convert -size 16x16 'xc:" + colour + "' 'PNG24:" + path + "' 2>/dev/null");
  return fs::exists(path);
}

// Returns bare JSON members without braces, for use inside an entry. Corners run clockwise from
// top left, and triangles 0-1-2 and 2-3-0 share a diagonal to cover the screen.
std::string full_screen_geometry(float r, float g, float b) {
  const std::string rgb = "[" + number(r) + ", " + number(g) + ", " + number(b) + "]";
  return R"("vs_src": "data/geo.vs", "fs_src": "data/geo.fs",
      "vertices": [ { "xyz": [-1, 1, 0], "rgb": )" + rgb + R"(, "uv": [0, 0] },
                    { "xyz": [1, 1, 0], "rgb": )" + rgb + R"(, "uv": [1, 0] },
                    { "xyz": [1, -1, 0], "rgb": )" + rgb + R"(, "uv": [1, 1] },
                    { "xyz": [-1, -1, 0], "rgb": )" + rgb + R"(, "uv": [0, 1] } ],
      "elements": [0, 1, 2, 2, 3, 0])";
}

// Pass extra as JSON members without a leading comma; it is added here, and only when extra is not
// empty.
std::string single_shader_entry(const std::string& name, double start, double end,
                                const std::string& src, const std::string& extra) {
  return R"({ "start": )" + number(start) + R"(, "end": )" + number(end) +
         R"(, "effect": "single_shader", "effectName": ")" + name + R"(", "src": ")" + src + "\"" +
         (extra.empty() ? "" : ", " + extra) + " }";
}

std::string geometry_entry(const std::string& name, double start, double end, float r, float g,
                           float b, const std::string& extra) {
  return R"({ "start": )" + number(start) + R"(, "end": )" + number(end) +
         R"(, "effect": "geometry", "effectName": ")" + name + "\", " +
         full_screen_geometry(r, g, b) + (extra.empty() ? "" : ", " + extra) + " }";
}

std::string start_up_lines() {
  return "Kestrune Demo Engine - v3.1\n"
         "----===== DEMO FILE SYSTEM (open)=====----- \n"
         "Scripting Engine: 'print' function added\n"
         "Scripting Engine: 'clearScreen' function added\n"
         "Scripting Engine: 'getTime' function added\n"
         "Scripting Engine: 'getGeometry' function added\n"
         "Scripting Engine: 'setGeometry' function added\n"
         "Scripting Engine: Initilized\n";
}

}  // namespace e2e
