// `kestrune watch` end to end: the real binary on a private Xvfb, files of
// its demo changed the way an editor changes them, and what the window and
// the status lines show afterwards. Every wait is bounded and polls.

#include <gtest/gtest.h>

#include <chrono>
#include <regex>
#include <system_error>
#include <thread>
#include <tuple>
#include <sstream>
#include <string>

#include "e2e/e2e_demo.h"
#include "e2e/e2e_support.h"
#include "sync/track_file.h"

using namespace e2e;

namespace {

const rgb red{255, 0, 0};
const rgb green{0, 255, 0};
const rgb blue{0, 0, 255};
const rgb yellow{255, 255, 0};
const char* const window_pattern = "^Kestrune Demo Engine";
constexpr double patience = 20.0;

std::string scene_shader(const std::string& body_line) {
  return "#version 420 core\nout vec4 outColor;\n#include common.glsl\n" + body_line + "\n";
}

std::string colour_function(const std::string& colour) {
  return "// the colour of the scene\nvec3 scene_colour() { return vec3(" + colour + "); }\n";
}

// A before-render script that prints its word in the first frame it runs.
std::string said_once(const std::string& word) {
  return "if (typeof said_" + word + " === 'undefined') { said_" + word + " = true; print('scene says " +
         word + "'); }\n";
}

int count_of(const std::string& text, const std::string& part) {
  int count = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
  return count;
}

class watch_mode : public testing::Test {
protected:
  void SetUp() override {
    ASSERT_TRUE(display.ok()) << "Xvfb did not start";
    write_shaders(folder);
    write_solid_shader(folder, "data/red.fs", 1, 0, 0);
    write_solid_shader(folder, "data/green.fs", 0, 1, 0);
    ASSERT_TRUE(write_tone(folder, "data/tone.wav", 20, 440));
    folder.write("data/common.glsl", colour_function("0.0, 0.0, 1.0"));
    folder.write("data/scene.fs", scene_shader("void main() { outColor = vec4(scene_colour(), 1.0); }"));
    folder.write("data/scene.js", said_once("one"));
    folder.write("data/textured.fs", R"(#version 420 core
layout(binding = 0) uniform sampler2D picture;
out vec4 outColor;
void main() { outColor = vec4(texture(picture, vec2(0.5)).rgb, 1.0); }
)");
    ASSERT_TRUE(write_image(folder, "data/picture.png", "#ffff00"));
    folder.write("data/demo.json", description(R"("start": 2, "end": 100)", ""));
  }

  // Intro (red) until 2, then the scene (the included colour) until the
  // scene's end; `more` adds flow entries.
  static std::string description(const std::string& scene_times, const std::string& more) {
    return R"({ "configuration": { "nativeScreen": false, "windowed": true, "width": 160,
      "height": 120, "defaultMusic": "tone",
      "onLoad": "print('demo loads');", "onStart": "print('demo starts');" },
    "assets": { "music": [ { "ref": "tone", "path": "data/tone.wav" } ],
                "textures": [ { "ref": "picture", "path": "data/picture.png" } ] },
    "flow": [
      { "start": 0, "end": 2, "effect": "single_shader", "effectName": "intro", "src": "data/red.fs" },
      { )" + scene_times + R"(, "effect": "single_shader", "effectName": "scene",
        "src": "data/scene.fs", "triggers": { "beforeRenderSrc": "data/scene.js" } })" + more +
           "\n    ] }\n";
  }

  // Watch started in `where` (the fixture's folder unless named).
  void start(const std::vector<std::string>& args,
             const std::vector<std::string>& env = {"SDL_AUDIODRIVER=dummy"}, const fs::path& where = {}) {
    player = std::make_unique<player_process>(where.empty() ? folder.path() : where, display.name(), env, args);
    window = wait_for_window(display.name(), window_pattern, patience);
    ASSERT_FALSE(window.empty()) << player->stdout_text() << player->stderr_text();
    area = window_geometry(display.name(), window);
  }

  rgb centre(rgb expected) {
    return wait_for_colour(display, area.x + area.width / 2, area.y + area.height / 2, expected,
                           patience);
  }

  // Replaces a file the way editors that write a copy and rename it do.
  void save_through_rename(const std::string& name, const std::string& text) {
    folder.write(name + ".swp", text);
    fs::rename(folder.path() / (name + ".swp"), folder.path() / name);
  }

  std::string output() { return player->stdout_text(); }
  std::string errors() { return player->stderr_text(); }

  // The samples SDL's disk driver writes to `capture` from now on, once
  // `seconds` of them are there (bounded wait); empty when the music
  // stopped. What was handed before now may still be on its way: two
  // buffers are left out.
  std::vector<float> next_samples(const fs::path& capture, double seconds) {
    const auto size_now = [&capture] {
      std::error_code error;
      const auto size = fs::file_size(capture, error);
      return error ? std::size_t{0} : static_cast<std::size_t>(size);
    };
    const std::size_t from = size_now() + 2 * 4096 * sizeof(float);
    const std::size_t wanted = from + static_cast<std::size_t>(seconds * 44100) * sizeof(float);
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (size_now() < wanted && std::chrono::steady_clock::now() < end) {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    if (size_now() < wanted) return {};
    return captured_samples(capture, from);
  }

  private_display display{320, 240};
  temp_folder folder{"watch"};
  std::unique_ptr<player_process> player;
  std::string window;
  rect area;
};

TEST_F(watch_mode, reloads_shaders_includes_and_scripts_and_keeps_the_last_good_version) {
  start({"watch", "--at", "10"});
  ASSERT_TRUE(player->wait_for_line("watch: playing . from 10.00", patience)) << output();
  EXPECT_TRUE(near(centre(blue), blue));
  EXPECT_TRUE(player->wait_for_line("scene says one", patience));

  // An included file changes: the item that includes it rebuilds.
  folder.write("data/common.glsl", colour_function("0.0, 1.0, 0.0"));
  EXPECT_TRUE(player->wait_for_line("watch: reloaded data/common.glsl (scene) in ", patience)) << output();
  EXPECT_TRUE(near(centre(green), green));

  // A broken shader: the error at the author's line, the last good program
  // still drawn.
  folder.write("data/scene.fs", scene_shader("void main() { outColor = vec4(no_such_name, 1.0); }"));
  EXPECT_TRUE(player->wait_for_error_line("watch: data/scene.fs:4:", patience)) << player->stderr_text();
  EXPECT_TRUE(player->wait_for_line("(keeping the last good version)", patience)) << output();
  EXPECT_TRUE(near(centre(green), green));

  // An error inside the included file is shown in that file.
  folder.write("data/scene.fs", scene_shader("void main() { outColor = vec4(scene_colour(), 1.0); }"));
  folder.write("data/common.glsl", "// the colour of the scene\nvec3 scene_colour() { return vec3(1.0, 0.0) }\n");
  EXPECT_TRUE(player->wait_for_error_line("watch: data/common.glsl:2:", patience)) << player->stderr_text();
  EXPECT_TRUE(near(centre(green), green));

  // Fixed, and saved through a rename.
  save_through_rename("data/common.glsl", colour_function("1.0, 1.0, 0.0"));
  EXPECT_TRUE(near(centre(yellow), yellow));

  // A script file: its new text runs from the next frame on.
  folder.write("data/scene.js", said_once("two"));
  EXPECT_TRUE(player->wait_for_line("scene says two", patience)) << output();

  // A shader that goes missing keeps the picture; restored, it is used.
  fs::remove(folder.path() / "data/scene.fs");
  EXPECT_TRUE(player->wait_for_line("ERROR(FILE_NOT_FOUND):data/scene.fs", patience)) << output();
  EXPECT_TRUE(near(centre(yellow), yellow));
  write_solid_shader(folder, "data/scene.fs", 1, 0, 0);
  EXPECT_TRUE(near(centre(red), red));

  // None of this restarted the demo or its time line.
  const std::string text = output();
  EXPECT_EQ(count_of(text, "- adding effect: scene"), 1) << text;
  EXPECT_EQ(count_of(text, "demo starts"), 1) << text;
  EXPECT_EQ(count_of(text, "- removing effect: scene"), 0) << text;

  press_key(display.name(), window, "Escape");
  EXPECT_TRUE(player->wait_exit(patience));
  EXPECT_EQ(player->exit_status(), 0) << player->stderr_text();
}

TEST_F(watch_mode, rebuilds_the_time_line_at_the_same_time_and_reloads_everything_on_r) {
  start({"watch", "--at", "10"});
  ASSERT_TRUE(player->wait_for_line("watch: playing . from 10.00", patience)) << output();
  EXPECT_TRUE(near(centre(blue), blue));

  // The scene now ends at 5 and a textured item follows it: at the current
  // time (past 10) that item is drawn.
  folder.write("data/demo.json",
               description(R"("start": 2, "end": 5)",
                           R"(,
      { "start": 5, "end": 100, "effect": "single_shader", "effectName": "pictured",
        "src": "data/textured.fs", "textures": [ { "ref": "picture" } ] })"));
  ASSERT_TRUE(player->wait_for_line("watch: reloaded data/demo.json: 3 items, now at ", patience)) << output();
  EXPECT_TRUE(near(centre(yellow), yellow));
  std::smatch found;
  const std::string text = output();
  ASSERT_TRUE(std::regex_search(text, found, std::regex(R"(now at (\d+\.\d\d) \(pictured\))"))) << text;
  EXPECT_GE(std::stod(found[1]), 10.0) << "the demo time went on";
  EXPECT_TRUE(player->wait_for_line("- adding effect: pictured; start=5; end=100 at time: ", patience));

  // A texture: decoded and uploaded again.
  ASSERT_TRUE(write_image(folder, "data/picture.png", "#0000ff"));
  EXPECT_TRUE(player->wait_for_line("watch: reloaded data/picture.png (pictured) in ", patience)) << output();
  EXPECT_TRUE(near(centre(blue), blue));

  // The music: reloaded, and on from the current time.
  ASSERT_TRUE(write_tone(folder, "data/tone.wav", 20, 660));
  EXPECT_TRUE(player->wait_for_line("watch: reloaded data/tone.wav (music) in ", patience)) << output();

  // A description that does not read keeps the time line.
  folder.write("data/demo.json", "{ \"configuration\": ");
  EXPECT_TRUE(player->wait_for_line("watch: data/demo.json:1:20: error: not valid JSON: Syntax error: value, object or array expected. (keeping the last good version)", patience)) << output();
  EXPECT_TRUE(near(centre(blue), blue));

  // R: everything again, the demo's own scripts included, at the same time.
  folder.write("data/demo.json",
               description(R"("start": 2, "end": 5)",
                           R"(,
      { "start": 5, "end": 100, "effect": "single_shader", "effectName": "pictured",
        "src": "data/green.fs" })"));
  EXPECT_TRUE(player->wait_for_line("watch: reloaded data/demo.json: 3 items", patience));
  EXPECT_TRUE(near(centre(green), green));
  press_key(display.name(), window, "r");
  EXPECT_TRUE(player->wait_for_line("watch: full reload at ", patience)) << output();
  EXPECT_TRUE(near(centre(green), green));
  const std::string after = output();
  EXPECT_EQ(count_of(after, "demo loads"), 2) << after;
  EXPECT_EQ(count_of(after, "demo starts"), 2) << after;

  press_key(display.name(), window, "Escape");
  EXPECT_TRUE(player->wait_exit(patience));
}

// Started where the demo's folder does not exist yet, watch waits for it;
// a folder deleted and made again is watched again.
TEST_F(watch_mode, follows_the_demo_folder_as_it_is_made_deleted_and_made_again) {
  // The demo's files wait elsewhere: the working folder starts empty.
  const temp_folder elsewhere("staged");
  const fs::path data = folder.path() / "data";
  const fs::path staged = elsewhere.path() / "data";
  fs::rename(data, staged);
  ASSERT_TRUE(fs::is_empty(folder.path()));
  const auto make_data = [&](const std::string& colour) {
    fs::create_directories(data);
    for (const fs::directory_entry& entry : fs::directory_iterator(staged)) {
      const fs::path name = entry.path().filename();
      if (name != "demo.json" && name != "common.glsl") fs::copy_file(entry.path(), data / name);
    }
    folder.write("data/common.glsl", colour_function(colour));
    fs::copy_file(staged / "demo.json", data / "demo.json");
  };
  start({"watch", "--window", "160x120"});
  ASSERT_TRUE(player->wait_for_line("watch: the demo did not load; waiting for a change", patience)) << output();

  make_data("0.0, 0.0, 1.0");
  EXPECT_TRUE(player->wait_for_line("watch: full reload at ", patience)) << output();
  EXPECT_TRUE(near(centre(blue), blue));

  fs::remove_all(data);
  EXPECT_TRUE(player->wait_for_line("(keeping the last good version)", patience)) << output();
  make_data("0.0, 1.0, 0.0");
  EXPECT_TRUE(near(centre(green), green));
  folder.write("data/common.glsl", colour_function("1.0, 1.0, 0.0"));
  EXPECT_TRUE(near(centre(yellow), yellow));

  press_key(display.name(), window, "Escape");
  EXPECT_TRUE(player->wait_exit(patience));
}

// A trigger script of the drawn item that throws or does not parse: the
// item rebuilt with it is not taken, its error is shown once where the
// author wrote it, and the next change tries again.
TEST_F(watch_mode, a_rebuilt_item_that_does_not_start_is_a_failed_reload_said_once_at_its_line) {
  folder.write("data/scripts/a.js", "print('a starts');\n");
  folder.write("data/demo.json", description(R"("start": 2, "end": 3)", R"(,
      { "start": 3, "end": 100, "effect": "single_shader", "effectName": "a", "src": "data/green.fs",
        "triggers": { "onStartSrc": "data/scripts/a.js" } })"));
  start({"watch", "--at", "10"});
  ASSERT_TRUE(player->wait_for_line("Scripting Engine: a starts", patience)) << output();
  EXPECT_TRUE(near(centre(green), green));

  // Saved together with a new shader: neither is taken.
  write_solid_shader(folder, "data/green.fs", 0, 0, 1);
  folder.write("data/scripts/a.js", "print('a starts again');\nno_such_function();\n");
  const std::string thrown =
      "watch: data/scripts/a.js:2: error: ReferenceError: identifier 'no_such_function' undefined";
  EXPECT_TRUE(player->wait_for_error_line(thrown, patience)) << errors();
  EXPECT_TRUE(player->wait_for_line(thrown + " (keeping the last good version)", patience)) << output();
  std::this_thread::sleep_for(std::chrono::seconds(1));
  EXPECT_TRUE(near(centre(green), green));

  folder.write("data/scripts/a.js", "print('a starts once more');\nvar x = ;\n");
  const std::string unparsed = "watch: data/scripts/a.js:2: error: SyntaxError: empty expression not allowed";
  EXPECT_TRUE(player->wait_for_error_line(unparsed, patience)) << errors();
  EXPECT_TRUE(player->wait_for_line(unparsed + " (keeping the last good version)", patience)) << output();
  std::this_thread::sleep_for(std::chrono::seconds(1));
  EXPECT_TRUE(near(centre(green), green));

  // Mended: built again, with the shader saved earlier.
  folder.write("data/scripts/a.js", "print('a mended');\n");
  EXPECT_TRUE(player->wait_for_line("watch: reloaded data/scripts/a.js (a) in ", patience)) << output();
  EXPECT_TRUE(near(centre(blue), blue));

  const std::string text = output();
  EXPECT_EQ(count_of(text, "a starts again"), 1) << "onStart ran again after the failed reload";
  EXPECT_EQ(count_of(text, "SCRIPTING ENGINE ERROR"), 1) << text;
  EXPECT_EQ(count_of(text, "watch: reloaded"), 1) << text;
  EXPECT_EQ(count_of(errors(), "watch: "), 2) << errors();

  press_key(display.name(), window, "Escape");
  EXPECT_TRUE(player->wait_exit(patience));
}

// Description edits that do not go through: each problem in one line at
// its place, as check words it; music or a shader that is missing keeps
// what plays.
TEST_F(watch_mode, description_problems_are_placed_and_missing_music_keeps_playing) {
  const fs::path capture = folder.path() / "capture.raw";
  start({"watch", "--at", "10"}, {"SDL_AUDIODRIVER=disk", "SDL_DISKAUDIOFILE=" + capture.string()});
  ASSERT_TRUE(player->wait_for_line("watch: playing . from 10.00", patience)) << output();
  EXPECT_TRUE(near(centre(blue), blue));
  const std::string good = description(R"("start": 2, "end": 100)", "");

  folder.write("data/demo.json", "{ \"configuration\": {\n  \"width\": 1\n  \"height\": 2 } }\n");
  const std::string not_json =
      "watch: data/demo.json:3:3: error: not valid JSON: Missing ',' or '}' in object declaration";
  EXPECT_TRUE(player->wait_for_error_line(not_json, patience)) << errors();
  EXPECT_TRUE(player->wait_for_line(not_json + " (keeping the last good version)", patience)) << output();
  EXPECT_EQ(errors().find("* Line"), std::string::npos) << "the parser's own text: " << errors();

  // A rule broken: the scene has no end.
  const std::string endless = std::regex_replace(good, std::regex(R"("start": 2, "end": 100)"), R"("start": 2)");
  folder.write("data/demo.json", endless);
  const std::size_t entry = endless.find(R"({ "start": 2,)");
  const std::size_t line_start = endless.rfind('\n', entry) + 1;
  const std::string no_end = "watch: data/demo.json:" +
                             std::to_string(count_of(endless.substr(0, entry), "\n") + 1) + ":" +
                             std::to_string(entry - line_start + 1) +
                             ": error: flow[1].end: missing; a number is required";
  EXPECT_TRUE(player->wait_for_error_line(no_end, patience)) << errors();
  EXPECT_TRUE(player->wait_for_line(no_end + " (keeping the last good version)", patience)) << output();
  EXPECT_TRUE(near(centre(blue), blue));

  // Music that does not load: the old music plays on.
  folder.write("data/demo.json", std::regex_replace(good, std::regex("data/tone.wav"), "data/none.wav"));
  EXPECT_TRUE(player->wait_for_error_line("watch: data/none.wav: Audio asset could not be loaded correctly!", patience)) << errors();
  EXPECT_TRUE(player->wait_for_line("watch: data/none.wav: Audio asset could not be loaded correctly! (keeping the last good version)", patience)) << output();
  EXPECT_TRUE(has_sound(next_samples(capture, 0.5))) << "the music stopped";

  // A shader of the drawn item that is missing is named.
  folder.write("data/demo.json", std::regex_replace(good, std::regex("data/scene.fs"), "data/none.fs"));
  EXPECT_TRUE(player->wait_for_error_line("watch: data/none.fs: error: \"data/none.fs\" does not exist", patience)) << errors();
  EXPECT_TRUE(player->wait_for_line("watch: data/none.fs: error: \"data/none.fs\" does not exist (the drawn item waits for a change of its files)", patience)) << output();
  write_solid_shader(folder, "data/none.fs", 1, 0, 0);
  EXPECT_TRUE(near(centre(red), red)) << output() << errors();

  press_key(display.name(), window, "Escape");
  EXPECT_TRUE(player->wait_exit(patience));
}

TEST_F(watch_mode, takes_its_window_size_and_start_time_from_the_command_line) {
  folder.write("demo.dat", "not an archive");
  start({"watch", ".", "--window", "200x100", "--at", "1"});
  EXPECT_EQ(area.width, 200);
  EXPECT_EQ(area.height, 100);
  EXPECT_TRUE(player->wait_for_line("watch: demo.dat ignored", patience)) << output();
  EXPECT_TRUE(player->wait_for_line("watch: playing . from 1.00", patience)) << output();
  EXPECT_TRUE(near(centre(red), red));
  EXPECT_TRUE(player->wait_for_line("- adding effect: scene", patience)) << "time runs on";
  EXPECT_TRUE(near(centre(blue), blue));
  press_key(display.name(), window, "Escape");
  EXPECT_TRUE(player->wait_exit(patience));
}

// A folder that holds the archive alone, as the package installs the
// showcase: one line says that watch needs the loose files and how to get
// them, watch ends and nothing claims to play. The files got the way that
// line says play.
TEST_F(watch_mode, an_archive_alone_says_how_to_get_the_loose_files_and_plays_nothing) {
  const temp_folder installed("installed");
  const std::string pack = "'" + (fs::path(KESTRUNE_BINARY_DIR) / "kestrune-pack").string() + "'";
  run(pack + " create '" + (installed.path() / "demo.dat").string() + "' '" + folder.path().string() + "'");
  ASSERT_TRUE(fs::is_regular_file(installed.path() / "demo.dat"));

  // The archive is named as the command line named its folder, with the
  // platform's own separator.
  const std::string separator = windows_player() ? "\\" : "/";
  for (const auto& [where, args, archive] :
       {std::tuple<fs::path, std::vector<std::string>, std::string>{installed.path(), {"watch"}, "demo.dat"},
        {installed.path().parent_path(), {"watch", installed.path().filename().string()},
         installed.path().filename().string() + separator + "demo.dat"}}) {
    player_process archive_only(where, display.name(), {"SDL_AUDIODRIVER=dummy"}, args);
    ASSERT_TRUE(archive_only.wait_exit(patience));
    EXPECT_EQ(archive_only.exit_status(), 1);
    EXPECT_EQ(archive_only.stderr_text(),
              "watch: this folder holds demo.dat and no loose files, and watch plays loose files only: "
              "write them with `kestrune-pack extract " + archive + " DIR` and watch DIR\n");
    EXPECT_EQ(archive_only.stdout_text(), "");
  }

  run("cd '" + installed.path().string() + "' && " + pack + " extract demo.dat extracted");
  start({"watch", "extracted", "--at", "3"}, {"SDL_AUDIODRIVER=dummy"}, installed.path());
  EXPECT_TRUE(player->wait_for_line("watch: playing extracted from 3.00", patience)) << output();
  EXPECT_TRUE(near(centre(blue), blue));
  press_key(display.name(), window, "Escape");
  EXPECT_TRUE(player->wait_exit(patience));
}

TEST_F(watch_mode, refuses_malformed_options_with_a_usage_error) {
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"watch", "--window", "200by100"},
        std::vector<std::string>{"watch", "--window", "0x100"},
        std::vector<std::string>{"watch", "--at", "-1"},
        std::vector<std::string>{"watch", "no-such-folder"}}) {
    player_process run(folder.path(), display.name(), {}, args);
    ASSERT_TRUE(run.wait_exit(patience));
    EXPECT_EQ(run.exit_status(), 2) << args.back();
    EXPECT_NE(run.stderr_text().find("Run 'kestrune --help'"), std::string::npos) << run.stderr_text();
  }
}

// A damaged track file stops the demo at its start, in watch as in the
// player; the file is still watched, and its repair starts the demo.
TEST_F(watch_mode, a_demo_stopped_by_a_damaged_track_file_starts_once_the_file_is_mended) {
  folder.write("data/sync/demo_fade.track", "damaged");
  folder.write("data/scene.fs", scene_shader("uniform float fade;\n"
                                             "void main() { outColor = vec4(fade, 0.0, 1.0, 1.0); }"));
  std::string text = description(R"("start": 0, "end": 100)", "");
  text.replace(text.find(R"({ "start": 0, "end": 2, "effect": "single_shader", "effectName": "intro", "src": "data/red.fs" },)"),
               std::string(R"({ "start": 0, "end": 2, "effect": "single_shader", "effectName": "intro", "src": "data/red.fs" },)").size(),
               "");
  text.insert(text.find("\"flow\""), R"("sync": { "rowsPerSecond": 8, "path": "data/sync/demo", "tracks": ["fade"] },
    )");
  folder.write("data/demo.json", text);
  // A demo that does not load gives no size: the window is given one.
  start({"watch", "--window", "160x120"});
  EXPECT_TRUE(player->wait_for_error_line("watch: Sync track \"fade\": \"data/sync/demo_fade.track\" is damaged: ",
                                          patience))
      << errors();
  EXPECT_TRUE(player->wait_for_line("watch: the demo did not load; waiting for a change", patience)) << output();
  const rgb black{0, 0, 0};
  EXPECT_TRUE(near(centre(black), black, 4));

  const std::vector<std::uint8_t> mended = encode_track_file({{0, 1.0f, 0}});
  save_through_rename("data/sync/demo_fade.track", std::string(mended.begin(), mended.end()));
  EXPECT_TRUE(player->wait_for_line("watch: full reload at ", patience)) << output();
  const rgb magenta{255, 0, 255};
  EXPECT_TRUE(near(centre(magenta), magenta));
  press_key(display.name(), window, "Escape");
  EXPECT_TRUE(player->wait_exit(patience));
}

TEST_F(watch_mode, a_changed_track_file_shows_its_new_keys_and_a_damaged_one_keeps_the_old) {
  // The scene's red comes from the track "fade": a quarter, then full.
  const auto track = [](float value) {
    const std::vector<std::uint8_t> bytes = encode_track_file({{0, value, 0}});
    return std::string(bytes.begin(), bytes.end());
  };
  folder.write("data/sync/demo_fade.track", track(0.25f));
  folder.write("data/scene.fs", scene_shader("uniform float fade;\n"
                                             "void main() { outColor = vec4(fade, 0.0, 1.0, 1.0); }"));
  std::string text = description(R"("start": 2, "end": 100)", "");
  text.insert(text.find("\"flow\""), R"("sync": { "rowsPerSecond": 8, "path": "data/sync/demo", "tracks": ["fade"] },
    )");
  folder.write("data/demo.json", text);
  start({"watch", "--at", "10"});
  const rgb quarter{64, 0, 255};
  const rgb magenta{255, 0, 255};
  EXPECT_TRUE(near(centre(quarter), quarter));

  save_through_rename("data/sync/demo_fade.track", track(1.0f));
  EXPECT_TRUE(player->wait_for_line("watch: reloaded data/sync/demo_fade.track (sync track fade) in ", patience))
      << output();
  EXPECT_TRUE(near(centre(magenta), magenta));

  save_through_rename("data/sync/demo_fade.track", "damaged");
  EXPECT_TRUE(player->wait_for_error_line("demo_fade.track\" is damaged", patience)) << player->stderr_text();
  EXPECT_TRUE(player->wait_for_line("(keeping the last good version)", patience)) << output();
  EXPECT_TRUE(near(centre(magenta), magenta));

  // A sync block the player would refuse at its start is not taken in
  // by a reload either: the tracks in use stay.
  save_through_rename("data/sync/demo_fade.track", track(0.25f));
  EXPECT_TRUE(player->wait_for_line("watch: reloaded data/sync/demo_fade.track", patience)) << output();
  EXPECT_TRUE(near(centre(quarter), quarter));
  std::string refused = text;
  refused.replace(refused.find("\"rowsPerSecond\": 8"), std::string("\"rowsPerSecond\": 8").size(),
                  "\"rowsPerSecond\": 0");
  save_through_rename("data/demo.json", refused);
  const std::string line = "Sync: \"rowsPerSecond\" must be a positive number at sync.rowsPerSecond";
  EXPECT_TRUE(player->wait_for_error_line("watch: " + line, patience)) << player->stderr_text();
  EXPECT_TRUE(player->wait_for_line(line + " (keeping the last good version)", patience)) << output();
  EXPECT_TRUE(near(centre(quarter), quarter));
  press_key(display.name(), window, "Escape");
  EXPECT_TRUE(player->wait_exit(patience));
}

}  // namespace
