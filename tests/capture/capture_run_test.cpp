// `kestrune capture` end to end: the real binary renders a generated demo
// whose items paint known colours at known times, whose geometry a script
// moves from getTime(), and whose music is a quiet tone with loud clicks
// under two white flashes. The capture is decoded again with libavformat
// and libavcodec and checked as a viewer would see and hear it.

#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <sndfile.h>

#include "capture/media_probe.h"
#include "e2e/e2e_demo.h"
#include "e2e/e2e_support.h"

namespace {

namespace fs = std::filesystem;
using capture_test::decode_media;
using capture_test::decoded_media;
using capture_test::onsets;
using capture_test::rgb_pixel;

constexpr int fps = 30;
constexpr int width = 64;
constexpr int height = 48;
constexpr int rate = 44100;
constexpr double flow_seconds = 3.0;
const double flash_times[] = {0.5, 1.5};

struct run_result {
  int status = -1;
  std::string out;
  std::string err;
};

std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

std::string quoted(const std::string& text) { return "'" + text + "'"; }

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define CAPTURE_SANITIZED 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define CAPTURE_SANITIZED 1
#endif

// The environment of a capture process: its display and, in a sanitized
// build, the project's suppressions of leaks in system libraries, with
// Mesa's software driver loaded up front so that it is still there to be
// named when LeakSanitizer reports (glfwTerminate unloads it).
std::string capture_env(const std::string& display) {
  std::string env = display.empty() ? "env -u DISPLAY -u WAYLAND_DISPLAY" : "env DISPLAY=" + display;
#ifdef CAPTURE_SANITIZED
  const char* const software_driver = "/usr/lib/x86_64-linux-gnu/dri/swrast_dri.so";
  if (access(software_driver, R_OK) == 0) env += std::string(" LD_PRELOAD=") + software_driver;
  env += " LSAN_OPTIONS=suppressions=" + quoted(std::string(KESTRUNE_SOURCE_DIR) + "/tests/lsan.supp") +
         ":print_suppressions=0";
#endif
  return env + " ";
}

// A quiet 220 Hz tone with a loud 2 ms click at each flash time.
bool write_clicks(const fs::path& path, double seconds) {
  fs::create_directories(path.parent_path());
  SF_INFO info{};
  info.samplerate = rate;
  info.channels = 1;
  info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
  SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
  if (file == nullptr) return false;
  std::vector<float> samples(static_cast<std::size_t>(seconds * rate));
  for (std::size_t i = 0; i < samples.size(); ++i) {
    samples[i] = 0.1f * static_cast<float>(std::sin(2.0 * M_PI * 220.0 * static_cast<double>(i) / rate));
  }
  for (double t : flash_times) {
    const auto first = static_cast<std::size_t>(t * rate);
    for (std::size_t i = first; i < first + rate / 500 && i < samples.size(); ++i) {
      samples[i] = ((i - first) / 8) % 2 == 0 ? 0.9f : -0.9f;
    }
  }
  sf_writef_float(file, samples.data(), static_cast<sf_count_t>(samples.size()));
  return sf_close(file) == 0;
}

// A colour, white while iTime is within half a frame of `flash`.
std::string flashing_shader(float r, float g, float b, double flash) {
  std::ostringstream text;
  text << "#version 420 core\nout vec4 outColor;\nuniform float iTime;\n"
       << "void main() {\n  if (abs(iTime - " << flash << ") < " << 0.5 / fps
       << ") outColor = vec4(1.0);\n  else outColor = vec4(" << r << ", " << g << ", " << b
       << ", 1.0);\n}\n";
  return text.str();
}

// Red 0-1 (flash at 0.5), green 1-2 (flash at 1.5), then a blue quad half
// the width of a quarter screen that a script slides right by one unit of
// clip space per second from x = -1 at t = 2.
void write_demo(const e2e::temp_folder& folder, const std::string& music) {
  e2e::write_shaders(folder);
  folder.write("data/red.fs", flashing_shader(1, 0, 0, flash_times[0]));
  folder.write("data/green.fs", flashing_shader(0, 1, 0, flash_times[1]));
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
    )" + e2e::single_shader_entry("red", 0, 1, "data/red.fs") + R"(,
    )" + e2e::single_shader_entry("green", 1, 2, "data/green.fs") + R"(,
    )" + geometry + R"(
  ]
})");
}

bool near(rgb_pixel p, int r, int g, int b, int tolerance = 24) {
  return std::abs(p.r - r) <= tolerance && std::abs(p.g - g) <= tolerance && std::abs(p.b - b) <= tolerance;
}

std::string describe(rgb_pixel p) {
  return std::to_string(p.r) + "," + std::to_string(p.g) + "," + std::to_string(p.b);
}

class capture_test_suite : public ::testing::Test {
protected:
  static void SetUpTestSuite() {
    display_ = std::make_unique<e2e::private_display>(640, 480);
    demo_ = std::make_unique<e2e::temp_folder>("capture-demo");
    out_ = std::make_unique<e2e::temp_folder>("capture-out");
    if (write_clicks(demo_->path() / "data/clicks.wav", flow_seconds + 0.5)) {
      write_demo(*demo_, "data/clicks.wav");
      first_ = capture(demo_->path(), out_->path() / "demo.mp4");
    }
    main_ = std::make_unique<decoded_media>(decode_media((out_->path() / "demo.mp4").string()));
  }
  // Checked in every test, so that a capture that fails fails them all
  // (a failure in the suite's set-up would only skip them).
  void SetUp() override {
    ASSERT_EQ(first_.status, 0) << first_.err;
    ASSERT_TRUE(main_->ok);
  }
  static void TearDownTestSuite() {
    main_.reset();
    out_.reset();
    demo_.reset();
    display_.reset();
  }

  static run_result capture(const fs::path& demo, const fs::path& output, const std::string& options = "") {
    static int counter = 0;
    const fs::path log = out_->path() / ("log-" + std::to_string(counter++));
    const std::string command = capture_env(display_->name()) + quoted(e2e::player_binary().string()) +
                                " capture " + quoted(demo.string()) + " -o " + quoted(output.string()) + " --fps " +
                                std::to_string(fps) + " " + options + " >" + quoted(log.string() + ".out") + " 2>" +
                                quoted(log.string() + ".err");
    run_result result;
    const int raw = std::system(command.c_str());
    result.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    result.out = read_file(log.string() + ".out");
    result.err = read_file(log.string() + ".err");
    return result;
  }

  // Everything in `folder` but the capture logs.
  static std::vector<std::string> files_in(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) {
      const std::string name = entry.path().filename().string();
      if (name.rfind("log-", 0) != 0) names.push_back(name);
    }
    std::sort(names.begin(), names.end());
    return names;
  }

  static std::unique_ptr<e2e::private_display> display_;
  static std::unique_ptr<e2e::temp_folder> demo_;
  static std::unique_ptr<e2e::temp_folder> out_;
  static std::unique_ptr<decoded_media> main_;
  static run_result first_;
};

std::unique_ptr<e2e::private_display> capture_test_suite::display_;
std::unique_ptr<e2e::temp_folder> capture_test_suite::demo_;
std::unique_ptr<e2e::temp_folder> capture_test_suite::out_;
std::unique_ptr<decoded_media> capture_test_suite::main_;
run_result capture_test_suite::first_;

TEST_F(capture_test_suite, every_frame_shows_the_item_of_its_exact_time) {
  const decoded_media& media = *main_;
  ASSERT_TRUE(media.ok);
  ASSERT_EQ(media.frames.size(), static_cast<std::size_t>(flow_seconds * fps));
  struct expected_frame {
    int frame;
    int r, g, b;
  };
  // Frame 30 is at t = 1, red's end: it still shows red (removed after
  // drawing); green, loaded beforehand, shows from the very next frame.
  const expected_frame table[] = {
      {0, 255, 0, 0},  {14, 255, 0, 0},   {15, 255, 255, 255}, {16, 255, 0, 0},   {29, 255, 0, 0},
      {30, 255, 0, 0}, {31, 0, 255, 0},   {45, 255, 255, 255}, {59, 0, 255, 0},   {60, 0, 255, 0},
  };
  for (const expected_frame& e : table) {
    const rgb_pixel p = media.pixel(static_cast<std::size_t>(e.frame), width / 2, height / 2);
    EXPECT_TRUE(near(p, e.r, e.g, e.b)) << "frame " << e.frame << ": " << describe(p);
    EXPECT_NEAR(media.frame_times[static_cast<std::size_t>(e.frame)], static_cast<double>(e.frame) / fps, 1e-3);
  }
}

TEST_F(capture_test_suite, the_script_moves_the_geometry_with_the_frame_time) {
  const decoded_media& media = *main_;
  ASSERT_EQ(media.frames.size(), static_cast<std::size_t>(flow_seconds * fps));
  // Clip x -0.75 and -0.25 are pixel columns 8 and 24. At frame 61
  // (t = 2.033) the quad covers x -0.97 to -0.47; at frame 75 (t = 2.5)
  // -0.5 to 0.
  const int y = height / 2;
  EXPECT_TRUE(near(media.pixel(61, 8, y), 0, 0, 255)) << describe(media.pixel(61, 8, y));
  EXPECT_TRUE(near(media.pixel(61, 24, y), 0, 0, 0)) << describe(media.pixel(61, 24, y));
  EXPECT_TRUE(near(media.pixel(75, 8, y), 0, 0, 0)) << describe(media.pixel(75, 8, y));
  EXPECT_TRUE(near(media.pixel(75, 24, y), 0, 0, 255)) << describe(media.pixel(75, 24, y));
}

TEST_F(capture_test_suite, the_streams_have_the_promised_parameters) {
  const decoded_media& media = *main_;
  EXPECT_EQ(media.video_codec, "h264");
  EXPECT_EQ(media.pixel_format, "yuv420p");
  EXPECT_EQ(media.width, width);
  EXPECT_EQ(media.height, height);
  EXPECT_NEAR(media.frame_rate, fps, 1e-6);
  EXPECT_TRUE(media.bt709);
  EXPECT_TRUE(media.studio_range);
  EXPECT_EQ(media.audio_codec, "aac");
  EXPECT_EQ(media.sample_rate, rate);
  EXPECT_EQ(media.channels, 1);
}

TEST_F(capture_test_suite, each_click_sounds_within_a_frame_of_its_flash) {
  const decoded_media& media = *main_;
  EXPECT_NEAR(media.audio_end(), media.video_seconds(), 1.0 / fps);
  const std::vector<double> clicks = onsets(media.audio, media.sample_rate, 0.5f, 0.2);
  ASSERT_EQ(clicks.size(), 2u);
  for (std::size_t i = 0; i < clicks.size(); ++i) {
    const double flash = flash_times[i];
    EXPECT_NEAR(media.on_video_clock(clicks[i]), flash, 1.0 / fps) << "click " << i;
    const auto frame = static_cast<std::size_t>(std::lround(flash * fps));
    EXPECT_TRUE(near(media.pixel(frame, 1, 1), 255, 255, 255)) << "flash " << i;
  }
}

TEST_F(capture_test_suite, a_second_capture_decodes_to_the_same_frames) {
  const fs::path again = out_->path() / "again.mp4";
  const run_result second = capture(demo_->path(), again);
  ASSERT_EQ(second.status, 0) << second.err;
  const decoded_media media = decode_media(again.string());
  EXPECT_EQ(media.frame_hashes(), main_->frame_hashes());
  EXPECT_EQ(media.audio, main_->audio);
}

TEST_F(capture_test_suite, from_and_to_trim_both_streams) {
  const fs::path trimmed = out_->path() / "trimmed.mkv";
  const run_result result = capture(demo_->path(), trimmed, "--from 1 --to 2");
  ASSERT_EQ(result.status, 0) << result.err;
  const decoded_media media = decode_media(trimmed.string());
  ASSERT_EQ(media.frames.size(), static_cast<std::size_t>(fps));
  // Demo time 1 is red's end: the seek leaves red drawn for that frame.
  EXPECT_TRUE(near(media.pixel(0, 4, 4), 255, 0, 0)) << describe(media.pixel(0, 4, 4));
  EXPECT_TRUE(near(media.pixel(1, 4, 4), 0, 255, 0)) << describe(media.pixel(1, 4, 4));
  EXPECT_TRUE(near(media.pixel(15, 4, 4), 255, 255, 255)) << describe(media.pixel(15, 4, 4));
  EXPECT_NEAR(media.audio_end(), 1.0, 1.0 / fps);
  const std::vector<double> clicks = onsets(media.audio, media.sample_rate, 0.5f, 0.2);
  ASSERT_EQ(clicks.size(), 1u);
  EXPECT_NEAR(media.on_video_clock(clicks[0]), 0.5, 1.0 / fps);
  EXPECT_NE(result.out.find("- adding effect: green"), std::string::npos) << result.out;
}

TEST_F(capture_test_suite, a_png_sequence_comes_with_its_soundtrack) {
  const fs::path folder = out_->path() / "frames";
  const run_result result = capture(demo_->path(), folder / "%05d.png", "--to 1.5");
  ASSERT_EQ(result.status, 0) << result.err;
  std::vector<std::string> names = files_in(folder);
  ASSERT_EQ(names.size(), static_cast<std::size_t>(1.5 * fps) + 1);
  EXPECT_EQ(names.front(), "00001.png");
  EXPECT_EQ(names[names.size() - 2], "00045.png");
  EXPECT_EQ(names.back(), "soundtrack.wav");
  const decoded_media red = decode_media((folder / "00031.png").string());
  const decoded_media green = decode_media((folder / "00032.png").string());
  ASSERT_TRUE(red.ok && green.ok);
  EXPECT_TRUE(near(red.pixel(0, 4, 4), 255, 0, 0, 0)) << describe(red.pixel(0, 4, 4));
  EXPECT_TRUE(near(green.pixel(0, 4, 4), 0, 255, 0, 0)) << describe(green.pixel(0, 4, 4));
  SF_INFO info{};
  SNDFILE* wav = sf_open((folder / "soundtrack.wav").c_str(), SFM_READ, &info);
  ASSERT_NE(wav, nullptr);
  sf_close(wav);
  EXPECT_EQ(info.frames, static_cast<sf_count_t>(1.5 * rate));
  EXPECT_EQ(info.samplerate, rate);
}

TEST_F(capture_test_suite, every_container_gets_its_codecs) {
  struct container {
    const char* name;
    const char* video;
    const char* audio;
  };
  for (const container& c : {container{"short.mov", "h264", "aac"}, container{"short.webm", "vp9", "opus"}}) {
    const fs::path path = out_->path() / c.name;
    const run_result result = capture(demo_->path(), path, "--to 0.5");
    ASSERT_EQ(result.status, 0) << c.name << ": " << result.err;
    const decoded_media media = decode_media(path.string());
    EXPECT_EQ(media.video_codec, c.video) << c.name;
    EXPECT_EQ(media.audio_codec, c.audio) << c.name;
    EXPECT_EQ(media.frames.size(), static_cast<std::size_t>(0.5 * fps)) << c.name;
    EXPECT_NEAR(media.audio_end(), 0.5, 1.0 / fps) << c.name;
    EXPECT_TRUE(near(media.pixel(2, 4, 4), 255, 0, 0)) << c.name << ": " << describe(media.pixel(2, 4, 4));
  }
}

TEST_F(capture_test_suite, a_failing_demo_leaves_no_file_and_keeps_the_old_one) {
  e2e::temp_folder broken("capture-broken");
  broken.write("data/demo.json", "{ this is not a description");
  e2e::temp_folder out("capture-broken-out");
  out.write("old.mp4", "the previous capture");
  const run_result result = capture(broken.path(), out.path() / "old.mp4");
  EXPECT_EQ(result.status, 1);
  EXPECT_NE(result.err.find("Invalid or corrupted demo config!"), std::string::npos) << result.err;
  EXPECT_EQ(read_file(out.path() / "old.mp4"), "the previous capture");
  const run_result fresh = capture(broken.path(), out.path() / "new.mp4");
  EXPECT_EQ(fresh.status, 1);
  EXPECT_EQ(files_in(out.path()), std::vector<std::string>{"old.mp4"});
}

// Ctrl-C reaches the capture, or the display goes away under it (as when
// Ctrl-C also reaches the Xvfb of scripts/with-display): either way no file
// is left.
TEST_F(capture_test_suite, an_interrupted_capture_leaves_no_file) {
  for (const bool lose_display : {false, true}) {
    e2e::temp_folder out("capture-interrupted");
    auto own_display = std::make_unique<e2e::private_display>(640, 480);
    const fs::path target = out.path() / "long.mp4";
    // A large frame keeps the capture busy long enough to be interrupted.
    const std::string command = "exec " + capture_env(own_display->name()) +
                                quoted(e2e::player_binary().string()) + " capture " +
                                quoted(demo_->path().string()) + " -o " + quoted(target.string()) +
                                " --fps 30 --size 1280x720 >/dev/null 2>" +
                                quoted((out.path() / "log-err").string());
    const pid_t pid = fork();
    if (pid == 0) {
      execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
      _exit(127);
    }
    // Wait until the partial file exists, then interrupt.
    bool started = false;
    for (int i = 0; i < 1200 && !started; ++i) {
      for (const std::string& name : files_in(out.path())) started = started || name.find("partial") != std::string::npos;
      if (!started) usleep(50000);
    }
    if (lose_display) {
      own_display.reset();
    } else {
      kill(pid, SIGINT);
    }
    int raw = 0;
    waitpid(pid, &raw, 0);
    ASSERT_TRUE(started) << lose_display;
    EXPECT_EQ(WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, 1) << lose_display;
    if (!lose_display) {
      EXPECT_NE(read_file(out.path() / "log-err").find("interrupted"), std::string::npos);
    }
    const std::vector<std::string> left = files_in(out.path());
    EXPECT_TRUE(left.empty()) << lose_display << ": " << (left.empty() ? "" : left.front());
  }
}

TEST_F(capture_test_suite, usage_errors_exit_with_status_2) {
  const char* const cases[][2] = {
      {"bad.avi", ""},
      {"range.mp4", "--from 2 --to 1"},
      {"past.mp4", "--from 5"},
      {"size.mp4", "--size 64by48"},
      {"odd.mp4", "--size 63x48"},
  };
  for (const auto& c : cases) {
    const run_result result = capture(demo_->path(), out_->path() / c[0], c[1]);
    EXPECT_EQ(result.status, 2) << c[0] << " " << c[1] << ": " << result.err;
    EXPECT_FALSE(fs::exists(out_->path() / c[0])) << c[0];
  }
}

TEST_F(capture_test_suite, without_a_display_it_says_how_to_run_it) {
  const std::string command = capture_env("") + quoted(e2e::player_binary().string()) +
                              " capture " + quoted(demo_->path().string()) + " -o " +
                              quoted((out_->path() / "headless.mp4").string()) + " 2>&1";
  const std::string output = e2e::run(command + "; echo status=$?");
  EXPECT_NE(output.find("scripts/with-display"), std::string::npos) << output;
  EXPECT_NE(output.find("status=1"), std::string::npos) << output;
  EXPECT_FALSE(fs::exists(out_->path() / "headless.mp4"));
}

TEST_F(capture_test_suite, a_frame_larger_than_the_screen_is_captured_whole) {
  const fs::path path = out_->path() / "large.mp4";
  const run_result result = capture(demo_->path(), path, "--size 1280x720 --to 0.1");
  ASSERT_EQ(result.status, 0) << result.err;
  const decoded_media media = decode_media(path.string());
  EXPECT_EQ(media.width, 1280);
  EXPECT_EQ(media.height, 720);
  ASSERT_EQ(media.frames.size(), 3u);
  EXPECT_TRUE(near(media.pixel(0, 1270, 710), 255, 0, 0)) << describe(media.pixel(0, 1270, 710));
}

TEST_F(capture_test_suite, an_archive_demo_captures_like_its_loose_files) {
  e2e::temp_folder loose("capture-loose");
  ASSERT_TRUE(write_clicks(loose.path() / "clicks.wav", flow_seconds));
  fs::create_directories(loose.path() / "data");
  // Music in an archive is MP3.
  e2e::run("lame --quiet " + quoted((loose.path() / "clicks.wav").string()) + " " +
           quoted((loose.path() / "data/clicks.mp3").string()));
  fs::remove(loose.path() / "clicks.wav");
  write_demo(loose, "data/clicks.mp3");
  e2e::temp_folder packed("capture-packed");
  e2e::run(quoted((fs::path(KESTRUNE_BINARY_DIR) / "kestrune-pack").string()) + " create " +
           quoted((packed.path() / "demo.dat").string()) + " " + quoted(loose.path().string()));
  ASSERT_TRUE(fs::exists(packed.path() / "demo.dat"));

  const run_result from_loose = capture(loose.path(), out_->path() / "loose.mp4", "--to 2");
  const run_result from_archive = capture(packed.path(), out_->path() / "packed.mp4", "--to 2");
  ASSERT_EQ(from_loose.status, 0) << from_loose.err;
  ASSERT_EQ(from_archive.status, 0) << from_archive.err;
  const decoded_media a = decode_media((out_->path() / "loose.mp4").string());
  const decoded_media b = decode_media((out_->path() / "packed.mp4").string());
  ASSERT_EQ(a.frames.size(), static_cast<std::size_t>(2 * fps));
  EXPECT_EQ(a.frame_hashes(), b.frame_hashes());
  EXPECT_EQ(a.audio, b.audio);
  EXPECT_EQ(onsets(b.audio, b.sample_rate, 0.5f, 0.2).size(), 2u);
}

}  // namespace
