// `kestrune capture` end to end: the real binary renders a generated demo
// whose items paint known colours at known times, whose geometry a script
// moves from getTime(), and whose music is a quiet tone with loud clicks
// under two white flashes. The capture is decoded again with libavformat
// and libavcodec and checked as a viewer would see and hear it.

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>
#include <sndfile.h>

#include "capture/capture_demo.h"
#include "capture/media_probe.h"
#include "e2e/e2e_demo.h"
#include "e2e/e2e_support.h"

namespace {

namespace fs = std::filesystem;
using capture_test::decode_media;
using capture_test::decoded_media;
using capture_test::onsets;
using capture_test::rgb_pixel;

using namespace capture_demo;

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

// A frame whose every byte is known: the lowest `noise_rows` rows per frame
// number (counting up from the bottom, as GL does) hold a hash of the
// pixel's place and the frame, the left half of the rest a gradient, the
// right half a flat colour of the frame. Every PNG row filter and the
// order of the frames show in it.
std::uint32_t frame_hash(std::uint32_t x, std::uint32_t y, std::uint32_t frame) {
  std::uint32_t h = (x * 73856093u) ^ (y * 19349663u) ^ (frame * 83492791u);
  h ^= h >> 13;
  h *= 1540483477u;
  h ^= h >> 15;
  return h;
}

std::string exact_shader(int noise_rows) {
  return "#version 420 core\nout vec4 outColor;\nuniform float iTime;\nvoid main() {\n"
         "  uint x = uint(gl_FragCoord.x);\n  uint y = uint(gl_FragCoord.y);\n"
         "  uint frame = uint(iTime * " + std::to_string(fps) + ".0 + 0.5);\n  uvec3 c;\n"
         "  if (y < (frame + 1u) * " + std::to_string(noise_rows) + "u) {\n"
         "    uint h = (x * 73856093u) ^ (y * 19349663u) ^ (frame * 83492791u);\n"
         "    h ^= h >> 13;\n    h *= 1540483477u;\n    h ^= h >> 15;\n"
         "    c = uvec3(h & 255u, (h >> 8) & 255u, (h >> 16) & 255u);\n"
         "  } else if (x < " + std::to_string(width) + "u) {\n"
         "    c = uvec3(x & 255u, y & 255u, (frame * 8u) & 255u);\n"
         "  } else {\n    c = uvec3((frame * 5u) & 255u, 200u, 40u);\n  }\n"
         "  outColor = vec4(vec3(c) / 255.0, 1.0);\n}\n";
}

// What frame `frame` of exact_shader() is at w x h, RGB, top row first.
std::vector<std::uint8_t> exact_frame(int w, int h, std::uint32_t frame, int noise_rows) {
  std::vector<std::uint8_t> rgb;
  for (int row = 0; row < h; ++row) {
    const auto y = static_cast<std::uint32_t>(h - 1 - row);
    for (std::uint32_t x = 0; x < static_cast<std::uint32_t>(w); ++x) {
      if (y < (frame + 1) * static_cast<std::uint32_t>(noise_rows)) {
        const std::uint32_t hash = frame_hash(x, y, frame);
        rgb.insert(rgb.end(), {static_cast<std::uint8_t>(hash), static_cast<std::uint8_t>(hash >> 8),
                               static_cast<std::uint8_t>(hash >> 16)});
      } else if (x < static_cast<std::uint32_t>(width)) {
        rgb.insert(rgb.end(), {static_cast<std::uint8_t>(x), static_cast<std::uint8_t>(y),
                               static_cast<std::uint8_t>(frame * 8)});
      } else {
        rgb.insert(rgb.end(), {static_cast<std::uint8_t>(frame * 5), 200, 40});
      }
    }
  }
  return rgb;
}

void write_exact_demo(const e2e::temp_folder& folder, int noise_rows) {
  e2e::write_shaders(folder);
  folder.write("data/exact.fs", exact_shader(noise_rows));
  folder.write("data/demo.json", R"({
  "configuration": { "nativeScreen": false, "windowed": true, "width": )" + std::to_string(2 * width) +
                                     R"(, "height": )" + std::to_string(height) + R"(, "defaultMusic": "clicks" },
  "assets": { "music": [ { "ref": "clicks", "path": "data/clicks.wav" } ] },
  "flow": [ )" + e2e::single_shader_entry("exact", 0, flow_seconds, "data/exact.fs") + R"( ]
})");
}

// The 16-bit samples of a WAV file, interleaved.
std::vector<short> wav_samples(const fs::path& path, SF_INFO& info) {
  info = SF_INFO{};
  SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
  if (file == nullptr) return {};
  std::vector<short> samples(static_cast<std::size_t>(info.frames * info.channels));
  sf_readf_short(file, samples.data(), info.frames);
  sf_close(file);
  return samples;
}

// Every file under `folder` with its bytes.
std::vector<std::pair<std::string, std::string>> contents_of(const fs::path& folder) {
  std::vector<std::pair<std::string, std::string>> files;
  std::error_code code;
  for (fs::recursive_directory_iterator it(folder, code), end; !code && it != end; it.increment(code)) {
    if (it->is_regular_file()) files.emplace_back(fs::relative(it->path(), folder).string(), read_file(it->path()));
  }
  std::sort(files.begin(), files.end());
  return files;
}

// Sets KESTRUNE_CAPTURE_THREADS for the captures this test starts, or
// clears it when empty; cleared again at the end of the scope.
class capture_threads {
public:
  explicit capture_threads(const std::string& lanes) {
    if (lanes.empty()) {
      unsetenv(name);
    } else {
      setenv(name, lanes.c_str(), 1);
    }
  }
  ~capture_threads() { unsetenv(name); }
  capture_threads(const capture_threads&) = delete;
  capture_threads& operator=(const capture_threads&) = delete;

private:
  static constexpr const char* name = "KESTRUNE_CAPTURE_THREADS";
};

bool near(rgb_pixel p, int r, int g, int b, int tolerance = 24) {
  return std::abs(p.r - r) <= tolerance && std::abs(p.g - g) <= tolerance && std::abs(p.b - b) <= tolerance;
}

std::string describe(rgb_pixel p) {
  return std::to_string(p.r) + "," + std::to_string(p.g) + "," + std::to_string(p.b);
}

std::size_t count_of(const std::string& text, const std::string& part) {
  std::size_t count = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
  return count;
}

// Any partial output in `folder` or the folders inside it.
bool partial_in(const fs::path& folder) {
  std::error_code code;
  for (fs::recursive_directory_iterator it(folder, code), end; !code && it != end; it.increment(code)) {
    if (it->path().filename().string().find(".kestrune-partial-") != std::string::npos) return true;
  }
  return false;
}

// A capture of `demo` on `display` in a process of its own, as a user
// starts one from a shell.
pid_t start_capture(const std::string& display, const fs::path& demo, const fs::path& target,
                    const std::string& options, const fs::path& error_log) {
  const std::string command = "exec " + capture_env(display) + quoted(e2e::player_binary().string()) +
                              " capture " + quoted(demo.string()) + " -o " + quoted(target.string()) + " " +
                              options + " >/dev/null 2>" + quoted(error_log.string());
  const pid_t pid = fork();
  if (pid == 0) {
    execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  return pid;
}

// Waits until the capture `pid` has begun writing (a partial output shows
// in `folder`); false when it ended first (left to be waited for) or took
// a minute.
bool wait_until_writing(pid_t pid, const fs::path& folder) {
  for (int i = 0; i < 1200; ++i) {
    if (partial_in(folder)) return true;
    siginfo_t info{};
    if (waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid == pid) {
      return false;
    }
    usleep(50000);
  }
  return false;
}

// The exit status of `pid` once it has ended; -1 when killed by a signal.
int exit_status_of(pid_t pid) {
  int raw = 0;
  if (waitpid(pid, &raw, 0) != pid) return -1;
  return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
}

// The exit status of `pid` once it has ended (-1 when killed by a signal)
// and the most memory it held, in KiB.
int exit_status_and_peak(pid_t pid, long& peak_kib) {
  int raw = 0;
  struct rusage usage {};
  if (wait4(pid, &raw, 0, &usage) != pid) return -1;
  peak_kib = usage.ru_maxrss;
  return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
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

  // `shell` runs before the capture in the same shell (a limit to set).
  static run_result capture(const fs::path& demo, const fs::path& output, const std::string& options = "",
                            const std::string& shell = "") {
    static int counter = 0;
    const fs::path log = out_->path() / ("log-" + std::to_string(counter++));
    const std::string command = shell + capture_env(display_->name()) + quoted(e2e::player_binary().string()) +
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

// The frames are compressed on as many lanes as the machine gives or the
// variable asks for; whatever their number, every file decodes to the
// exact pixels drawn, under the name of its frame, and the soundtrack is
// the music's own samples. The files are the same bytes at any count.
TEST_F(capture_test_suite, a_png_sequence_holds_the_exact_frames_on_any_number_of_lanes) {
  e2e::temp_folder demo("capture-exact");
  ASSERT_TRUE(write_clicks(demo.path() / "data/clicks.wav", flow_seconds + 0.5));
  write_exact_demo(demo, 1);
  constexpr int frames = fps;
  SF_INFO music_info{};
  const std::vector<short> music = wav_samples(demo.path() / "data/clicks.wav", music_info);
  std::vector<std::pair<std::string, std::string>> first;
  for (const std::string lanes : {"", "1", "2", "8"}) {
    const capture_threads threads(lanes);
    const fs::path folder = out_->path() / ("exact-" + lanes);
    const run_result result = capture(demo.path(), folder / "%05d.png", "--to 1");
    ASSERT_EQ(result.status, 0) << lanes << ": " << result.err;
    std::vector<std::string> expected_names;
    for (int k = 1; k <= frames; ++k) {
      char name[16];
      std::snprintf(name, sizeof name, "%05d.png", k);
      expected_names.push_back(name);
    }
    expected_names.push_back("soundtrack.wav");
    ASSERT_EQ(files_in(folder), expected_names) << lanes;
    for (int k = 0; k < frames; ++k) {
      const decoded_media image = decode_media((folder / expected_names[static_cast<std::size_t>(k)]).string());
      ASSERT_TRUE(image.ok && image.frames.size() == 1) << lanes << " frame " << k;
      EXPECT_EQ(image.width, 2 * width);
      EXPECT_EQ(image.height, height);
      EXPECT_TRUE(image.frames[0] == exact_frame(2 * width, height, static_cast<std::uint32_t>(k), 1))
          << lanes << " frame " << k;
    }
    SF_INFO info{};
    const std::vector<short> soundtrack = wav_samples(folder / "soundtrack.wav", info);
    EXPECT_EQ(info.samplerate, rate);
    EXPECT_EQ(info.channels, 1);
    ASSERT_EQ(soundtrack.size(), static_cast<std::size_t>(rate)) << lanes;
    // The music's samples, up to the rounding of its 16 bits through float.
    EXPECT_TRUE(std::equal(soundtrack.begin(), soundtrack.end(), music.begin(),
                           [](short a, short b) { return std::abs(a - b) <= 1; }))
        << lanes;
    const auto files = contents_of(folder);
    if (first.empty()) first = files;
    EXPECT_TRUE(files == first) << lanes << " lanes wrote other bytes";
  }
}

// An interrupted capture, one whose frame cannot be written (a file size
// limit below a frame's size) and one whose flow item fails to load
// half-way leave a folder that holds earlier frames as it was.
TEST_F(capture_test_suite, a_failing_png_sequence_leaves_the_folder_as_it_was) {
  e2e::temp_folder noisy("capture-noisy");
  ASSERT_TRUE(write_clicks(noisy.path() / "data/clicks.wav", flow_seconds + 0.5));
  write_exact_demo(noisy, 10000);
  e2e::temp_folder unloadable("capture-png-unloadable");
  ASSERT_TRUE(write_clicks(unloadable.path() / "data/clicks.wav", flow_seconds));
  write_demo(unloadable, "data/clicks.wav");
  fs::remove(unloadable.path() / "data/green.fs");
  enum class failure { interrupt, display_lost, write_fails, load_fails };
  struct failing_case {
    failure how;
    const char* lanes;
    const char* reason;
  };
  const failing_case cases[] = {
      {failure::interrupt, "", "interrupted"},
      {failure::interrupt, "1", "interrupted"},
      {failure::display_lost, "", ""},
      {failure::write_fails, "", "00001.png: File too large"},
      {failure::write_fails, "8", "00001.png: File too large"},
      {failure::write_fails, "1", "00001.png: File too large"},
      {failure::load_fails, "8", "a flow item could not be loaded at time "},
  };
  for (const failing_case& c : cases) {
    const capture_threads threads(c.lanes);
    e2e::temp_folder out("capture-png-failing");
    out.write("frames/00001.png", "an older frame");
    out.write("frames/00040.png", "another older frame");
    out.write("frames/soundtrack.wav", "an older soundtrack");
    out.write("frames/notes.txt", "the author's notes");
    const auto before = contents_of(out.path());
    const fs::path target = out.path() / "frames/%05d.png";
    const std::string what = std::to_string(static_cast<int>(c.how)) + " lanes '" + c.lanes + "'";
    int status = -1;
    std::string err;
    if (c.how == failure::interrupt || c.how == failure::display_lost) {
      auto own_display = std::make_unique<e2e::private_display>(640, 480);
      const pid_t pid = start_capture(own_display->name(), noisy.path(), target, "--fps 30 --size 1280x720",
                                      out.path() / "log-err");
      const bool started = wait_until_writing(pid, out.path());
      if (c.how == failure::display_lost) {
        own_display.reset();
      } else {
        kill(pid, SIGINT);
      }
      status = exit_status_of(pid);
      EXPECT_TRUE(started) << what;
      err = read_file(out.path() / "log-err");
      fs::remove(out.path() / "log-err");
    } else {
      // sh counts the limit in blocks of 512 bytes, bash in KiB: either is
      // above the soundtrack (88 KB) and below a frame of noise (380 KB).
      const std::string limit = c.how == failure::write_fails ? "trap '' XFSZ; ulimit -f 240; " : "";
      const fs::path& demo = c.how == failure::write_fails ? noisy.path() : unloadable.path();
      const char* const span = c.how == failure::write_fails ? "--to 1 --size 480x270" : "--to 2";
      const run_result result = capture(demo, target, span, limit);
      status = result.status;
      err = result.err;
    }
    EXPECT_EQ(status, 1) << what << ": " << err;
    EXPECT_NE(err.find(c.reason), std::string::npos) << what << ": " << err;
    EXPECT_TRUE(contents_of(out.path()) == before) << what;
    EXPECT_FALSE(partial_in(out.path())) << what;
  }
}

// However long the span, a PNG capture holds a fixed number of frames:
// with one lane, the drawing runs far ahead of the compression, and a
// capture eight times longer needs no more memory than a short one.
TEST_F(capture_test_suite, a_png_sequence_holds_few_frames_however_long_the_span) {
#ifdef CAPTURE_SANITIZED
  GTEST_SKIP() << "the sanitizer's quarantine keeps freed memory, so peaks do not compare";
#endif
  e2e::temp_folder noisy("capture-memory");
  ASSERT_TRUE(write_clicks(noisy.path() / "data/clicks.wav", 1.0));
  write_exact_demo(noisy, 10000);
  const capture_threads threads("1");
  long peaks[2] = {0, 0};
  const char* const spans[2] = {"--to 1", "--to 8"};
  for (int i = 0; i < 2; ++i) {
    e2e::temp_folder out("capture-memory-out");
    const pid_t pid = start_capture(display_->name(), noisy.path(), out.path() / "frames/%05d.png",
                                    std::string("--fps 30 --size 640x360 ") + spans[i], out.path() / "log-err");
    const int status = exit_status_and_peak(pid, peaks[i]);
    ASSERT_EQ(status, 0) << read_file(out.path() / "log-err");
  }
  // A frame is 0.9 MB as drawn; the long span's 240 frames would need
  // hundreds of MB if they piled up.
  EXPECT_LT(peaks[1] - peaks[0], 48L * 1024) << "peak " << peaks[0] << " KiB for 30 frames, " << peaks[1]
                                             << " KiB for 240";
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
    const pid_t pid = start_capture(own_display->name(), demo_->path(), target, "--fps 30 --size 1280x720",
                                    out.path() / "log-err");
    const bool started = wait_until_writing(pid, out.path());
    if (lose_display) {
      own_display.reset();
    } else {
      kill(pid, SIGINT);
    }
    const int status = exit_status_of(pid);
    ASSERT_TRUE(started) << lose_display;
    EXPECT_EQ(status, 1) << lose_display;
    if (!lose_display) {
      EXPECT_NE(read_file(out.path() / "log-err").find("interrupted"), std::string::npos);
    }
    const std::vector<std::string> left = files_in(out.path());
    EXPECT_TRUE(left.empty()) << lose_display << ": " << (left.empty() ? "" : left.front());
  }
}

TEST_F(capture_test_suite, usage_errors_exit_with_status_2) {
  struct usage_case {
    const char* output;
    const char* options;
    const char* error;
  };
  const char* const bad_pattern = "a PNG sequence's name wants one frame number";
  const char* const bad_seconds = "wants a number of seconds from 0 to 10000000, got ";
  const usage_case cases[] = {
      {"bad.avi", "", "unsupported output"},
      {"range.mp4", "--from 2 --to 1", "--from must be less than --to"},
      {"past.mp4", "--from 5", "--from must be less than --to"},
      {"size.mp4", "--size 64by48", "--size must be WxH"},
      {"odd.mp4", "--size 63x48", "need an even width and height"},
      {"nan.mp4", "--to nan", bad_seconds},
      {"huge.mp4", "--to 1e30", bad_seconds},
      {"infinite.mp4", "--from inf", bad_seconds},
      // FFmpeg cuts a field wider than 19 digits short, and frames then
      // overwrite each other; the others have no frame number at all.
      {"wide/%020d.png", "", bad_pattern},
      {"word/%s.png", "", bad_pattern},
      {"escaped/%%05d.png", "", bad_pattern},
      {"percent/100%.png", "", bad_pattern},
      {"two/%d-%d.png", "", bad_pattern},
  };
  for (const usage_case& c : cases) {
    const run_result result = capture(demo_->path(), out_->path() / c.output, c.options);
    EXPECT_EQ(result.status, 2) << c.output << " " << c.options << ": " << result.err;
    EXPECT_NE(result.err.find(c.error), std::string::npos) << c.output << " " << c.options << ": " << result.err;
    const fs::path first = *fs::path(c.output).begin();
    EXPECT_FALSE(fs::exists(out_->path() / first)) << c.output;
  }
}

// A flow that ends past the latest time a capture reaches needs --to; its
// end is never turned into a frame count.
TEST_F(capture_test_suite, a_flow_without_an_end_in_reach_asks_for_to) {
  e2e::temp_folder endless("capture-endless");
  ASSERT_TRUE(write_clicks(endless.path() / "data/clicks.wav", 1.0));
  e2e::write_shaders(endless);
  e2e::write_solid_shader(endless, "data/red.fs", 1, 0, 0);
  endless.write("data/demo.json", R"({
  "configuration": { "nativeScreen": false, "windowed": true, "width": 64, "height": 48, "defaultMusic": "clicks" },
  "assets": { "music": [ { "ref": "clicks", "path": "data/clicks.wav" } ] },
  "flow": [ )" + e2e::single_shader_entry("red", 0, 1e30, "data/red.fs") + R"( ]
})");
  const run_result endless_run = capture(endless.path(), out_->path() / "endless.mp4");
  EXPECT_EQ(endless_run.status, 2) << endless_run.err;
  EXPECT_NE(endless_run.err.find("give --to"), std::string::npos) << endless_run.err;
  const run_result bounded = capture(endless.path(), out_->path() / "bounded.mp4", "--to 0.2");
  EXPECT_EQ(bounded.status, 0) << bounded.err;
}

// Past the end of the music the soundtrack is silence up to the last
// frame, resampled (Opus) or not (AAC).
TEST_F(capture_test_suite, a_span_longer_than_the_music_ends_in_silence) {
  for (const char* name : {"padded.mp4", "padded.webm"}) {
    const fs::path path = out_->path() / name;
    const run_result result = capture(demo_->path(), path, "--to 5");
    ASSERT_EQ(result.status, 0) << name << ": " << result.err;
    const decoded_media media = decode_media(path.string());
    EXPECT_EQ(media.frames.size(), static_cast<std::size_t>(5 * fps)) << name;
    EXPECT_NEAR(media.audio_end(), 5.0, 1.0 / fps) << name;
    EXPECT_EQ(onsets(media.audio, media.sample_rate, 0.5f, 0.2).size(), 2u) << name;
    // The music (3.5 s) still sounds just before its end, and not after.
    const auto sample_at = [&media](double seconds) {
      return static_cast<std::size_t>((seconds - media.audio_start) * media.sample_rate);
    };
    float tone = 0.0f;
    float after = 0.0f;
    for (std::size_t i = sample_at(3.3); i < sample_at(3.4); ++i) tone = std::max(tone, std::abs(media.audio[i]));
    for (std::size_t i = sample_at(3.6); i < media.audio.size(); ++i) after = std::max(after, std::abs(media.audio[i]));
    EXPECT_GT(tone, 0.05f) << name;
    EXPECT_LT(after, 0.01f) << name;
  }
}

// A span far longer than the music (115 days at one frame per second)
// needs no more memory than a short one: the capture gets to writing, and
// stops cleanly when interrupted, a PNG sequence's soundtrack of silence
// too (it went on until WAV's limit of 4 GB).
TEST_F(capture_test_suite, a_very_long_span_is_captured_in_bounded_memory) {
  for (const char* output : {"long.mp4", "frames/%05d.png"}) {
    e2e::temp_folder out("capture-long");
    const pid_t pid = start_capture(display_->name(), demo_->path(), out.path() / output,
                                    "--to 1e7 --fps 1 --size 160x90", out.path() / "log-err");
    const bool writing = wait_until_writing(pid, out.path());
    if (writing) kill(pid, SIGINT);
    const int status = exit_status_of(pid);
    EXPECT_TRUE(writing) << output << ": " << read_file(out.path() / "log-err");
    EXPECT_EQ(status, 1) << output << ": " << read_file(out.path() / "log-err");
    EXPECT_NE(read_file(out.path() / "log-err").find("interrupted"), std::string::npos) << output;
    EXPECT_TRUE(files_in(out.path()).empty()) << output;
  }
}

// An item whose onStart script throws cannot be shown as the demo means it:
// the capture ends there, whether the start was tried in a frame, at the
// first item's preparation or at the seek of --from, with one line of the
// capture's own and nothing written. A failing PNG sequence takes away the
// folders it made.
TEST_F(capture_test_suite, an_item_that_fails_to_start_ends_the_capture) {
  e2e::temp_folder failing("capture-failing-start");
  ASSERT_TRUE(write_clicks(failing.path() / "data/clicks.wav", flow_seconds));
  write_demo(failing, "data/clicks.wav");
  failing.write("data/green.js", "throw new Error('green cannot start');\n");
  e2e::temp_folder unloadable("capture-failing-load");
  ASSERT_TRUE(write_clicks(unloadable.path() / "data/clicks.wav", flow_seconds));
  write_demo(unloadable, "data/clicks.wav");
  fs::remove(unloadable.path() / "data/green.fs");
  struct failing_case {
    const e2e::temp_folder& demo;
    const char* output;
    const char* options;
    const char* reason;
  };
  const char* const not_started = "kestrune capture: a flow item could not be started at time ";
  const failing_case cases[] = {
      {failing, "failing.mp4", "", not_started},
      {failing, "failing.mp4", "--from 1.5", not_started},
      {failing, "new/deeper/%05d.png", "", not_started},
      {unloadable, "new/deeper/%05d.png", "", "kestrune capture: a flow item could not be loaded at time "},
  };
  for (const failing_case& c : cases) {
    e2e::temp_folder out("capture-failing-out");
    const run_result result = capture(c.demo.path(), out.path() / c.output, c.options);
    const std::string what = std::string(c.output) + " " + c.options + ": " + result.err;
    EXPECT_EQ(result.status, 1) << what;
    EXPECT_EQ(count_of(result.err, c.reason), 1u) << what;
    EXPECT_LE(count_of(result.err, "ONSTART failed to execute"), 1u) << what;
    EXPECT_TRUE(files_in(out.path()).empty()) << what << (files_in(out.path()).empty() ? "" : files_in(out.path()).front());
  }
}

// --from S leaves the time line as a seek to S does: only the item drawn at
// S starts, once; an item that ended before S never starts.
TEST_F(capture_test_suite, from_starts_only_the_item_drawn_there_once) {
  struct start_case {
    const char* options;
    std::size_t red;
    std::size_t green;
  };
  const start_case cases[] = {
      {"--to 0.6", 1, 0},
      {"--from 0.5 --to 0.6", 1, 0},
      {"--from 1.5 --to 1.6", 0, 1},
  };
  for (const start_case& c : cases) {
    const run_result result = capture(demo_->path(), out_->path() / "starts.mkv", c.options);
    ASSERT_EQ(result.status, 0) << c.options << ": " << result.err;
    EXPECT_EQ(count_of(result.out, "Scripting Engine: red starts\n"), c.red) << c.options << "\n" << result.out;
    EXPECT_EQ(count_of(result.out, "Scripting Engine: green starts\n"), c.green) << c.options << "\n" << result.out;
  }
}

// Frames move into place all together or not at all: a folder named like
// the third frame stops the move, and the two frames already moved are taken
// back, the older file they replaced restored.
TEST_F(capture_test_suite, a_png_sequence_that_cannot_be_put_in_place_leaves_the_folder_as_it_was) {
  e2e::temp_folder out("capture-commit");
  out.write("frames/00001.png", "an older frame");
  out.write("frames/00003.png/kept", "a folder in the way");
  const run_result result = capture(demo_->path(), out.path() / "frames/%05d.png", "--to 0.2");
  EXPECT_EQ(result.status, 1) << result.err;
  EXPECT_NE(result.err.find("cannot write"), std::string::npos) << result.err;
  EXPECT_EQ(files_in(out.path() / "frames"), (std::vector<std::string>{"00001.png", "00003.png"}));
  EXPECT_EQ(read_file(out.path() / "frames/00001.png"), "an older frame");
  EXPECT_EQ(read_file(out.path() / "frames/00003.png/kept"), "a folder in the way");
}

// The widest field FFmpeg fills whole, and % in the folder's name and as
// %% in the file's, each stand for themselves.
TEST_F(capture_test_suite, a_png_pattern_may_be_wide_and_hold_a_percent_sign) {
  const fs::path folder = out_->path() / "100%";
  const run_result result = capture(demo_->path(), folder / "%%%019d.png", "--to 0.5");
  ASSERT_EQ(result.status, 0) << result.err;
  const std::vector<std::string> names = files_in(folder);
  ASSERT_EQ(names.size(), static_cast<std::size_t>(0.5 * fps) + 1);
  EXPECT_EQ(names.front(), "%0000000000000000001.png");
  EXPECT_EQ(names[names.size() - 2], "%0000000000000000015.png");
}

// A capture killed outright cannot remove its partial output; the next
// capture to the same place does, and leaves alone the partial output of a
// capture that is still running.
TEST_F(capture_test_suite, a_killed_capture_leaves_nothing_after_the_next_one) {
  for (const std::string output : {"killed.mp4", "frames/%05d.png"}) {
    e2e::temp_folder out("capture-killed");
    const fs::path target = out.path() / output;
    const pid_t pid = start_capture(display_->name(), demo_->path(), target, "--fps 30 --size 1280x720",
                                    out.path() / "log-err");
    const bool writing = wait_until_writing(pid, out.path());
    if (writing) kill(pid, SIGKILL);
    exit_status_of(pid);
    ASSERT_TRUE(writing) << output;
    ASSERT_TRUE(partial_in(out.path())) << output;
    // This test's own process stands for a capture still running.
    const fs::path folder = target.parent_path();
    const std::string live_name = output == "killed.mp4" ? ".killed.mp4" : ".capture";
    const fs::path live = folder / (live_name + ".kestrune-partial-" + std::to_string(getpid()));
    fs::create_directories(live.parent_path());
    std::ofstream(live) << "still being written";
    const run_result next = capture(demo_->path(), target, "--to 0.2");
    ASSERT_EQ(next.status, 0) << output << ": " << next.err;
    std::vector<std::string> partials;
    for (const std::string& name : files_in(folder)) {
      if (name.find(".kestrune-partial-") != std::string::npos) partials.push_back(name);
    }
    EXPECT_EQ(partials, std::vector<std::string>{live.filename().string()}) << output;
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
