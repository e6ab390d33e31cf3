// `kestrune.exe capture` under Wine against the Linux capture of the same
// demo: every output decodes to the same frames (their hashes), a PNG
// sequence's frames are the same bytes, the sound
// within a small tolerance (the AAC encoder's floating point differs on
// another C library), at 64x48, a size below Wine's minimum width of a
// framed window. A failing capture leaves nothing behind, a non-ASCII
// output path is written as named, and a partial output of a process that
// is gone is removed. Skipped unless KESTRUNE_E2E_PLAYER names a Windows
// player.

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <sndfile.h>

#include "capture/capture_demo.h"
#include "capture/media_probe.h"
#include "e2e/e2e_support.h"

namespace {

namespace fs = std::filesystem;
using capture_test::decode_media;
using capture_test::decoded_media;

// The largest difference of a sample between the two builds' soundtracks.
constexpr float audio_tolerance = 0.01f;

struct capture_run {
  int status = -1;
  std::string out;
  std::string err;
};

// Every file under `folder`, by its path relative to it.
std::vector<std::string> files_under(const fs::path& folder) {
  std::vector<std::string> names;
  std::error_code code;
  for (fs::recursive_directory_iterator it(folder, code), end; !code && it != end; it.increment(code)) {
    names.push_back(fs::relative(it->path(), folder).string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

float largest_difference(const std::vector<float>& a, const std::vector<float>& b) {
  float largest = 0.0f;
  for (std::size_t i = 0; i < std::min(a.size(), b.size()); ++i) largest = std::max(largest, std::abs(a[i] - b[i]));
  return largest;
}

std::vector<float> wav_samples(const fs::path& path) {
  SF_INFO info{};
  SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
  if (file == nullptr) return {};
  std::vector<float> samples(static_cast<std::size_t>(info.frames * info.channels));
  sf_readf_float(file, samples.data(), info.frames);
  sf_close(file);
  return samples;
}

class windows_capture : public testing::Test {
protected:
  static void SetUpTestSuite() {
    if (!e2e::windows_player()) return;
    display_ = std::make_unique<e2e::private_display>(640, 480);
    demo_ = std::make_unique<e2e::temp_folder>("windows-capture-demo");
    if (capture_demo::write_clicks(demo_->path() / "data/clicks.wav", capture_demo::flow_seconds + 0.5)) {
      capture_demo::write_demo(*demo_, "data/clicks.wav");
    }
  }
  static void TearDownTestSuite() {
    demo_.reset();
    display_.reset();
  }
  void SetUp() override {
    if (!e2e::windows_player()) GTEST_SKIP() << "no Windows player named in KESTRUNE_E2E_PLAYER";
    ASSERT_TRUE(display_->ok());
  }

  // One capture of `demo` to `output` by the Linux player or the Windows
  // one. Wine reads its arguments in the locale's character set: UTF-8, so
  // that a non-ASCII name reaches the program as the code page's.
  static capture_run capture(bool on_windows, const fs::path& demo, const fs::path& output,
                             const std::vector<std::string>& options = {}) {
    std::vector<std::string> args{"capture", ".", "-o", output.string(), "--fps", std::to_string(capture_demo::fps)};
    args.insert(args.end(), options.begin(), options.end());
    const std::vector<std::string> command =
        on_windows ? e2e::player_command() : std::vector<std::string>{e2e::player_binary().string()};
    e2e::player_process run(demo, display_->name(), {"SDL_AUDIODRIVER=dummy", "LC_ALL=C.UTF-8"}, args, command);
    capture_run result;
    if (!run.wait_exit(240)) return result;
    result.status = run.exit_status();
    result.out = run.stdout_text();
    result.err = run.stderr_text();
    return result;
  }

  static std::unique_ptr<e2e::private_display> display_;
  static std::unique_ptr<e2e::temp_folder> demo_;
};

std::unique_ptr<e2e::private_display> windows_capture::display_;
std::unique_ptr<e2e::temp_folder> windows_capture::demo_;

TEST_F(windows_capture, every_container_decodes_to_the_linux_frames_and_sound) {
  for (const char* name : {"clip.mp4", "clip.mkv", "clip.mov", "clip.webm"}) {
    SCOPED_TRACE(name);
    e2e::temp_folder out("windows-capture-out");
    fs::create_directories(out.path() / "linux");
    fs::create_directories(out.path() / "windows");
    const capture_run on_linux = capture(false, demo_->path(), out.path() / "linux" / name);
    const capture_run on_windows = capture(true, demo_->path(), out.path() / "windows" / name);
    ASSERT_EQ(on_linux.status, 0) << on_linux.err;
    ASSERT_EQ(on_windows.status, 0) << on_windows.err;
    EXPECT_EQ(files_under(out.path() / "windows"), std::vector<std::string>{name});
    const decoded_media expected = decode_media((out.path() / "linux" / name).string());
    const decoded_media got = decode_media((out.path() / "windows" / name).string());
    ASSERT_TRUE(expected.ok && got.ok);
    EXPECT_EQ(got.width, capture_demo::width);
    EXPECT_EQ(got.height, capture_demo::height);
    EXPECT_EQ(got.video_codec, expected.video_codec);
    EXPECT_EQ(got.audio_codec, expected.audio_codec);
    ASSERT_EQ(got.frames.size(), static_cast<std::size_t>(capture_demo::flow_seconds * capture_demo::fps));
    EXPECT_EQ(got.frame_hashes(), expected.frame_hashes());
    EXPECT_EQ(got.sample_rate, expected.sample_rate);
    ASSERT_EQ(got.audio.size(), expected.audio.size());
    EXPECT_LE(largest_difference(got.audio, expected.audio), audio_tolerance);
  }
}

TEST_F(windows_capture, a_png_sequence_and_its_soundtrack_match_the_linux_ones) {
  e2e::temp_folder out("windows-capture-png");
  const std::vector<std::string> span{"--to", "1.5"};
  const capture_run on_linux = capture(false, demo_->path(), out.path() / "linux/%05d.png", span);
  const capture_run on_windows = capture(true, demo_->path(), out.path() / "windows/%05d.png", span);
  ASSERT_EQ(on_linux.status, 0) << on_linux.err;
  ASSERT_EQ(on_windows.status, 0) << on_windows.err;
  const std::vector<std::string> names = files_under(out.path() / "linux");
  ASSERT_EQ(names.size(), static_cast<std::size_t>(1.5 * capture_demo::fps) + 1);
  EXPECT_EQ(files_under(out.path() / "windows"), names);
  for (const std::string& name : names) {
    if (name == "soundtrack.wav") continue;
    const decoded_media expected = decode_media((out.path() / "linux" / name).string());
    const decoded_media got = decode_media((out.path() / "windows" / name).string());
    ASSERT_TRUE(expected.ok && got.ok) << name;
    EXPECT_EQ(got.width, capture_demo::width) << name;
    EXPECT_EQ(got.frame_hashes(), expected.frame_hashes()) << name;
    // The same compressor at the same level deflates alike on both.
    const auto bytes = [](const fs::path& path) {
      std::ifstream in(path, std::ios::binary);
      return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    };
    EXPECT_TRUE(bytes(out.path() / "windows" / name) == bytes(out.path() / "linux" / name)) << name;
  }
  const std::vector<float> expected = wav_samples(out.path() / "linux/soundtrack.wav");
  const std::vector<float> got = wav_samples(out.path() / "windows/soundtrack.wav");
  ASSERT_FALSE(expected.empty());
  ASSERT_EQ(got.size(), expected.size());
  EXPECT_LE(largest_difference(got, expected), audio_tolerance);
}

TEST_F(windows_capture, a_failing_capture_leaves_nothing_behind) {
  e2e::temp_folder broken("windows-capture-broken");
  broken.write("data/demo.json", "{ this is not a description");
  e2e::temp_folder failing("windows-capture-failing-start");
  ASSERT_TRUE(capture_demo::write_clicks(failing.path() / "data/clicks.wav", capture_demo::flow_seconds));
  capture_demo::write_demo(failing, "data/clicks.wav");
  failing.write("data/green.js", "throw new Error('green cannot start');\n");
  struct failing_case {
    const e2e::temp_folder& demo;
    const char* output;
    const char* reason;
  };
  const failing_case cases[] = {
      {broken, "old.mp4", "Invalid or corrupted demo config!"},
      {broken, "new.mp4", "Invalid or corrupted demo config!"},
      {failing, "failing.webm", "a flow item could not be started at time "},
      {failing, "new/deeper/%05d.png", "a flow item could not be started at time "},
  };
  for (const failing_case& c : cases) {
    SCOPED_TRACE(c.output);
    e2e::temp_folder out("windows-capture-failing-out");
    out.write("old.mp4", "the previous capture");
    const capture_run run = capture(true, c.demo.path(), out.path() / c.output);
    EXPECT_EQ(run.status, 1) << run.err;
    EXPECT_NE(run.err.find(c.reason), std::string::npos) << run.err;
    EXPECT_EQ(files_under(out.path()), std::vector<std::string>{"old.mp4"});
    const std::vector<std::uint8_t> old = e2e::bytes_of(out.path() / "old.mp4");
    EXPECT_EQ(std::string(old.begin(), old.end()), "the previous capture");
  }
}

// The names reach the program in the code page (Windows-1252 under Wine
// here) and FFmpeg and libsndfile take them as UTF-8: both must name the
// same file. The reference is the Linux capture of the same demo.
TEST_F(windows_capture, a_non_ascii_output_path_is_written_as_named) {
  e2e::temp_folder out("windows-capture-names");
  const fs::path folder = out.path() / "D\u00e9mo \u00fcber";
  const std::vector<std::string> span{"--to", "1"};
  const capture_run on_linux = capture(false, demo_->path(), out.path() / "linux.mp4", span);
  ASSERT_EQ(on_linux.status, 0) << on_linux.err;
  fs::create_directories(folder);
  const fs::path video = folder / "clip \u00e9t\u00e9.mp4";
  const capture_run clip = capture(true, demo_->path(), video, span);
  ASSERT_EQ(clip.status, 0) << clip.err;
  EXPECT_NE(clip.out.find("clip \u00e9t\u00e9.mp4"), std::string::npos) << clip.out;
  const capture_run frames = capture(true, demo_->path(), folder / "images \u00e0/%03d.png", {"--to", "0.2"});
  ASSERT_EQ(frames.status, 0) << frames.err;
  const std::vector<std::string> expected{"clip \u00e9t\u00e9.mp4", "images \u00e0", "images \u00e0/001.png",
                                          "images \u00e0/002.png", "images \u00e0/003.png", "images \u00e0/004.png",
                                          "images \u00e0/005.png", "images \u00e0/006.png",
                                          "images \u00e0/soundtrack.wav"};
  EXPECT_EQ(files_under(folder), expected);
  const decoded_media got = decode_media(video.string());
  ASSERT_TRUE(got.ok);
  EXPECT_EQ(got.frame_hashes(), decode_media((out.path() / "linux.mp4").string()).frame_hashes());
}

// A capture killed outright leaves its partial output, tagged with its
// Windows process id; the next capture to the same place removes it once no
// process of that id runs.
TEST_F(windows_capture, the_partial_output_of_a_process_that_is_gone_is_removed) {
  e2e::temp_folder out("windows-capture-stale");
  out.write(".clip.mp4.kestrune-partial-999999996", "left by a capture killed outright");
  out.write("frames/.capture.kestrune-partial-999999992/00001.png", "left too");
  for (const char* name : {"clip.mp4", "frames/%05d.png"}) {
    const capture_run run = capture(true, demo_->path(), out.path() / name, {"--to", "0.1"});
    ASSERT_EQ(run.status, 0) << name << ": " << run.err;
  }
  EXPECT_EQ(files_under(out.path()),
            (std::vector<std::string>{"clip.mp4", "frames", "frames/00001.png", "frames/00002.png",
                                      "frames/00003.png", "frames/soundtrack.wav"}));
}

}  // namespace
