/*
 * Generates a small demo whose picture and sound can be predicted for each frame. The shaders and
 * the click track take their moments from the same `flash_times`, so a flash and its click
 * coincide. The description only names the music, so write_clicks() has to put a file at that path
 * separately.
 */
#include "capture/capture_demo.h"

#include <cmath>
#include <sstream>
#include <vector>

#include <sndfile.h>

#include "e2e/e2e_demo.h"

namespace capture_demo {

namespace fs = std::filesystem;

namespace {

// A colour, white while iTime is within half a frame of `flash`.
std::string flashing_shader(float r, float g, float b, double flash) {
  std::ostringstream text;
  // Half a frame is 0.0167 s at 30 fps. For a flash at 0.5 only frame 15 turns white, as frames 14
  // and 16 lie 0.033 s away.
  text << "#version 420 core\nout vec4 outColor;\nuniform float iTime;\n"
       << "void main() {\n  if (abs(iTime - " << flash << ") < " << 0.5 / fps
       << ") outColor = vec4(1.0);\n  else outColor = vec4(" << r << ", " << g << ", " << b
       << ", 1.0);\n}\n";
  return text.str();
}

}  // namespace

bool write_clicks(const fs::path& path, double seconds) {
  fs::create_directories(path.parent_path());
  SF_INFO info{};
  info.samplerate = rate;
  info.channels = 1;
  info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
  SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
  if (file == nullptr) return false;
  // One channel, so a sample is a frame: 3.5 s makes 154350 of them.
  std::vector<float> samples(static_cast<std::size_t>(seconds * rate));
  for (std::size_t i = 0; i < samples.size(); ++i) {
    samples[i] = 0.1f * static_cast<float>(std::sin(2.0 * M_PI * 220.0 * static_cast<double>(i) / rate));
  }
  for (double t : flash_times) {
    const auto first = static_cast<std::size_t>(t * rate);
    // A click lasts 44100 / 500 = 88 samples; the one at 0.5 s begins at sample 22050. The second
    // bound cuts off a click that runs past a short track's end.
    for (std::size_t i = first; i < first + rate / 500 && i < samples.size(); ++i) {
      // The sign flips every 8 samples, a square wave of about 2.8 kHz. It replaces the tone
      // instead of adding to it, so the peak stays at 0.9.
      samples[i] = ((i - first) / 8) % 2 == 0 ? 0.9f : -0.9f;
    }
  }
  sf_writef_float(file, samples.data(), static_cast<sf_count_t>(samples.size()));
  return sf_close(file) == 0;
}

void write_demo(const e2e::temp_folder& folder, const std::string& music) {
  e2e::write_shaders(folder);
  folder.write("data/red.fs", flashing_shader(1, 0, 0, flash_times[0]));
  folder.write("data/green.fs", flashing_shader(0, 1, 0, flash_times[1]));
  folder.write("data/red.js", "print('red starts');\n");
  folder.write("data/green.js", "print('green starts');\n");
  // Vertices 0 and 3 are the left edge, 1 and 2 the right. The position comes from the time alone,
  // not from the previous frame: at t = 2.5 the quad spans x -0.5 to 0, whichever frames were
  // drawn before.
  folder.write("data/slide.js",
               "var g = getGeometry(); var x = -1 + (getTime() - 2);\n"
               "g.vertices[0].x = x; g.vertices[3].x = x;\n"
               "g.vertices[1].x = x + 0.5; g.vertices[2].x = x + 0.5;\n"
               "setGeometry(g);\n");
  const std::string geometry =
      e2e::geometry_entry("slide", 2, 3, 0, 0, 1, R"("triggers": { "beforeRenderSrc": "data/slide.js" })");
  folder.write("data/demo.json", R"({
  "configuration": { "nativeScreen": false, "windowed": true, "width": )" + std::to_string(width) +
                                     R"(, "height": )" + std::to_string(height) + R"(,
                     "preLoadAll": false, "defaultMusic": "clicks" },
  "assets": { "music": [ { "ref": "clicks", "path": ")" + music + R"(" } ] },
  "flow": [
    )" + e2e::single_shader_entry("red", 0, 1, "data/red.fs", R"("triggers": { "onStartSrc": "data/red.js" })") + R"(,
    )" + e2e::single_shader_entry("green", 1, 2, "data/green.fs", R"("triggers": { "onStartSrc": "data/green.js" })") + R"(,
    )" + geometry + R"(
  ]
})");
}

}  // namespace capture_demo
