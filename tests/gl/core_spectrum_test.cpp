// The iSpectrum texture through the engine's frame step on a real GL
// context: the music is 440 Hz for a second, then 2 kHz for a second. The
// texture is read back and a shader that samples it is drawn and read.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "core/demo_engine.h"
#include "gl/gl_test_context.h"
#include "spectrum/spectrum_analyzer.h"
#include "spectrum/spectrum_sampler.h"

namespace {

// Plays two generated tones through the engine and checks the spectrum texture three ways: by the
// colour a shader samples from it, by reading it back, and against the engine's own analysis. The
// fixture writes the demo, loads it, chooses the music and seeks to 0; tests then draw single
// frames at chosen times. Further tests cover which texture unit is touched and programs that have
// no such sampler. The sampler's state is reached through spectrum_sampler, outside the engine
// object, while the analysis belongs to the engine.
constexpr double rate = 44100.0;
// Neighbouring bins are rate / spectrum_window_size hertz apart, so dividing the frequency by that
// spacing and rounding gives the nearest bin.
int tone_bin(double hertz) { return static_cast<int>(std::lround(hertz * spectrum_window_size / rate)); }

const char* const vertex_shader =
    "#version 420 core\nlayout(location = 0) in vec3 position;\n"
    "void main() { gl_Position = vec4(position, 1.0); }\n";

// Red: the 440 Hz bin; green: the 2 kHz bin; blue: the middle of the
// waveform row.
std::string spectrum_shader() {
  // Adding 0.5 to the bin aims at the texel's centre, so filtering mixes in no neighbour. Heights
  // 0.25 and 0.75 are the centres of two rows. The 512 is written out and has to agree with
  // spectrum_width.
  return "#version 420 core\nout vec4 outColor;\nuniform sampler2D iSpectrum;\n"
         "void main() {\n"
         "  float low = texture(iSpectrum, vec2((" + std::to_string(tone_bin(440.0)) + ".0 + 0.5) / 512.0, 0.25)).r;\n"
         "  float high = texture(iSpectrum, vec2((" + std::to_string(tone_bin(2000.0)) + ".0 + 0.5) / 512.0, 0.25)).r;\n"
         "  float wave = texture(iSpectrum, vec2(0.5, 0.75)).r;\n"
         "  outColor = vec4(low, high, wave, 1.0);\n}\n";
}

const char* const plain_shader =
    "#version 420 core\nout vec4 outColor;\nvoid main() { outColor = vec4(0.2, 0.4, 0.6, 1.0); }\n";

void write_demo(const char* shader_file) {
  // Each tone lasts one second and the files are joined in order, so the pitch changes at 1 s and
  // the music ends at 2 s. The low volume keeps the peak bin below full scale: the test expects
  // 191 of 255, about 0.75.
  ASSERT_EQ(std::system("sox -n -r 44100 -c 1 low.wav synth 1 sine 440 vol 0.02 && "
                        "sox -n -r 44100 -c 1 high.wav synth 1 sine 2000 vol 0.02 && "
                        "mkdir -p data && sox low.wav high.wav data/tones.wav"),
            0);
  write_text_file("data/base3.vs", vertex_shader);
  write_text_file("data/spectrum.fs", spectrum_shader());
  write_text_file("data/plain.fs", plain_shader);
  write_text_file("data/demo.json",
                  std::string("{ \"configuration\": { \"defaultMusic\": \"tones\" }, "
                              "\"assets\": { \"music\": [ { \"ref\": \"tones\", \"path\": \"data/tones.wav\" } ] }, "
                              "\"flow\": [ { \"effect\": \"single_shader\", \"effectName\": \"scene\", \"src\": \"data/") +
                      shader_file + "\", \"start\": 0, \"end\": 100 } ] }");
}

// Reads through whichever unit is active and puts that unit's 2D binding back, so that looking at
// the texture does not disturb the next frame. The values come row by row: the first
// spectrum_width are the spectrum, the rest the waveform.
std::vector<float> read_spectrum_texture() {
  std::vector<float> values(spectrum_rows * spectrum_width);
  GLint active = 0;
  glGetIntegerv(GL_ACTIVE_TEXTURE, &active);
  GLint bound = 0;
  glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
  glBindTexture(GL_TEXTURE_2D, spectrum_sampler.texture);
  glGetTexImage(GL_TEXTURE_2D, 0, GL_RED, GL_FLOAT, values.data());
  glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(bound));
  return values;
}

class spectrum_frame_test : public ::testing::Test {
protected:
  void SetUp() override {
    std::string error;
    context = gl_test_context::get(&error);
    ASSERT_NE(context, nullptr) << error;
  }

  // Loads the demo into a fresh engine with its music chosen, as the
  // drivers have it, and starts the time line.
  void load(demo_engine& engine, const char* shader_file) {
    write_demo(shader_file);
    testing::internal::CaptureStdout();
    ASSERT_TRUE(engine.load_description(engine.filesystem));
    // Comes after the description is read, since that is where the default music is named.
    ASSERT_TRUE(engine.choose_default_music());
    engine.adopt_window(context->window(), context->width(), context->height());
    ASSERT_TRUE(engine.seek(0.0f));
    testing::internal::GetCapturedStdout();
  }

  // Runs only the first half of the frame, so no removal pass takes place between the frames of a
  // test.
  rgb_pixel frame_at(demo_engine& engine, float time) {
    testing::internal::CaptureStdout();
    engine.begin_frame(time);
    testing::internal::GetCapturedStdout();
    return read_pixel(context->width() / 2, context->height() / 2);
  }

  gl_test_context* context = nullptr;
  scoped_work_dir work;
};

}  // namespace

TEST_F(spectrum_frame_test, the_texture_holds_the_tone_playing_at_the_frame_time) {
  demo_engine engine;
  load(engine, "spectrum.fs");
  // Blue stays near 128 because silence sits at 0.5 in the waveform row and the quiet tones move
  // it by less than the tolerance of 12. The step from 1.5 back to 0.7 shows that the result
  // follows the frame time, not the frames drawn before.
  const struct {
    float time;
    int peak;  // -1: silence
    rgb_pixel drawn;
  } cases[] = {
      {0.0f, -1, {0, 0, 128}},
      {0.5f, tone_bin(440.0), {191, 0, 128}},
      {1.5f, tone_bin(2000.0), {0, 191, 128}},
      {0.7f, tone_bin(440.0), {191, 0, 128}},
      {2.5f, -1, {0, 0, 128}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.time);
    const rgb_pixel drawn = frame_at(engine, c.time);
    EXPECT_TRUE(near_colour(drawn, c.drawn.r, c.drawn.g, c.drawn.b, 12)) << describe(drawn);
    ASSERT_NE(spectrum_sampler.texture, 0u);
    const std::vector<float> values = read_spectrum_texture();
    // Searches the first row only; the waveform's 0.5 values would otherwise hide a silent
    // spectrum.
    const auto peak = std::max_element(values.begin(), values.begin() + spectrum_width);
    if (c.peak < 0) {
      EXPECT_EQ(*peak, 0.0f);
      EXPECT_TRUE(std::all_of(values.begin() + spectrum_width, values.end(), [](float v) { return v == 0.5f; }));
    } else {
      EXPECT_EQ(peak - values.begin(), c.peak);
    }
    // What the engine uploaded is what the analysis gives for that time.
    EXPECT_EQ(values, std::vector<float>(engine.spectrum.rows(), engine.spectrum.rows() + values.size()));
  }
  EXPECT_EQ(take_gl_errors(), "");
}

TEST_F(spectrum_frame_test, drawing_binds_only_the_last_unit_and_keeps_the_active_one) {
  demo_engine engine;
  load(engine, "spectrum.fs");
  GLint units = 0;
  glGetIntegerv(GL_MAX_COMBINED_TEXTURE_IMAGE_UNITS, &units);
  EXPECT_EQ(spectrum_texture_unit(), units - 1);
  GLuint sentinel = 0;
  glGenTextures(1, &sentinel);
  // Marks units with a texture of the test's own, so that a binding changed by the frame can be
  // noticed.
  for (GLint unit : {0, 5, units - 2}) {
    glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(unit));
    glBindTexture(GL_TEXTURE_2D, sentinel);
  }
  // A unit other than 0, so that code which merely reset the active unit to the first one would
  // fail the check.
  glActiveTexture(GL_TEXTURE5);
  frame_at(engine, 0.5f);
  GLint active = 0;
  glGetIntegerv(GL_ACTIVE_TEXTURE, &active);
  EXPECT_EQ(active, GL_TEXTURE5);
  for (GLint unit : {5, units - 2}) {
    SCOPED_TRACE(unit);
    glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(unit));
    GLint bound = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    EXPECT_EQ(static_cast<GLuint>(bound), sentinel);
  }
  glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(units - 1));
  GLint bound = 0;
  glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
  EXPECT_EQ(static_cast<GLuint>(bound), spectrum_sampler.texture);
  glActiveTexture(GL_TEXTURE0);
  // Deleting a texture also sets its bindings in the current context back to 0, so the marks go
  // with it.
  glDeleteTextures(1, &sentinel);
  EXPECT_EQ(take_gl_errors(), "");
}

TEST_F(spectrum_frame_test, a_program_without_the_sampler_computes_and_binds_nothing) {
  demo_engine engine;
  load(engine, "plain.fs");
  GLint units = 0;
  glGetIntegerv(GL_MAX_COMBINED_TEXTURE_IMAGE_UNITS, &units);
  glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(units - 1));
  // Emptied first, so a texture bound there earlier cannot be mistaken for one bound by this
  // frame.
  glBindTexture(GL_TEXTURE_2D, 0);
  glActiveTexture(GL_TEXTURE0);
  const rgb_pixel drawn = frame_at(engine, 0.5f);
  // The shader's 0.2, 0.4 and 0.6 times 255 give 51, 102 and 153.
  EXPECT_TRUE(near_colour(drawn, 51, 102, 153)) << describe(drawn);
  EXPECT_FALSE(spectrum_sampler.declared);
  EXPECT_EQ(spectrum_sampler.texture, 0u);
  EXPECT_FALSE(engine.spectrum.computed());
  glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(units - 1));
  GLint bound = 0;
  glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
  EXPECT_EQ(bound, 0);
  glActiveTexture(GL_TEXTURE0);
}

// A uniform named iSpectrum that is no sampler is left alone: setting it
// would only raise a GL error, and capture fails a frame on any.
TEST_F(spectrum_frame_test, a_uniform_of_the_name_but_another_type_is_left_alone) {
  std::filesystem::create_directories("data");
  // Written here because write_demo supplies only its own two shaders, while the description it
  // writes will name this one.
  write_text_file("data/typed.fs",
                  "#version 420 core\nout vec4 outColor;\nuniform float iSpectrum;\n"
                  "void main() { outColor = vec4(iSpectrum, 0.4, 0.6, 1.0); }\n");
  demo_engine engine;
  // Takes away errors raised earlier, so the check below covers only the load and the frame.
  take_gl_errors();
  load(engine, "typed.fs");
  frame_at(engine, 0.5f);
  // Setting a float uniform with glUniform1i, as one does for a sampler, would leave
  // GL_INVALID_OPERATION here.
  EXPECT_EQ(take_gl_errors(), "");
  EXPECT_FALSE(spectrum_sampler.declared);
  EXPECT_FALSE(engine.spectrum.computed());
}
