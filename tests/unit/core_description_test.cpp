// Reading "data/demo.json" into the engine: configuration, assets, flow,
// the progress lines and the validity rules. No display is needed: only the
// description is read, from loose files in a temporary working directory.

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <new>
#include <string>
#include <vector>

#include "core/demo_engine.h"

namespace fs = std::filesystem;

namespace {

// A temporary working directory holding a demo's loose files.
class demo_folder {
public:
  // Every test gets its own folder, named after suite and test. A parameterised test has '/' in
  // its name, which would otherwise split the path into nested folders. Whatever an aborted run
  // left behind is deleted first. The working directory belongs to the whole process, so it is
  // remembered here, and two folders must not be alive at once.
  demo_folder() {
    const auto* info = testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string("kestrune-core-") + info->test_suite_name() + "-" + info->name();
    for (char& c : name) {
      if (c == '/') c = '_';
    }
    root_ = fs::temp_directory_path() / name;
    fs::remove_all(root_);
    fs::create_directories(root_ / "data");
    previous_ = fs::current_path();
    fs::current_path(root_);
  }
  // Leaves the folder before deleting it, since some systems refuse to remove a directory that is
  // still the current one.
  ~demo_folder() {
    fs::current_path(previous_);
    fs::remove_all(root_);
  }
  // Creates the parent folders as needed. The stream is a temporary, so the file is flushed and
  // closed when the statement ends, before any reader opens it. Binary mode keeps "\n" as one byte
  // on every platform.
  void write(const std::string& name, const std::string& text) const {
    fs::create_directories((root_ / name).parent_path());
    std::ofstream(root_ / name, std::ios::binary) << text;
  }
  void remove(const std::string& name) const { fs::remove(root_ / name); }

private:
  fs::path root_;
  fs::path previous_;
};

// What the description reader printed, without the script engine's start-up
// lines that come first.
std::string after_engine_start(const std::string& output) {
  // The spelling must equal the engine's own output letter for letter. If the line is not found,
  // the whole output is returned, so a comparison then fails with the start-up lines in view.
  const std::string last = "Scripting Engine: Initilized\n";
  const auto at = output.find(last);
  return at == std::string::npos ? output : output.substr(at + last.size());
}

// The answer of load_description together with what it printed to stdout, start-up lines already
// cut off.
struct load_result {
  bool ok = false;
  std::string output;
};

// Reads the description through the engine's own filesystem while stdout is captured. Only one
// stdout capture can be active at a time, so a caller must not hold another. Stderr passes
// through; tests that provoke faults capture it themselves.
load_result load(demo_engine& engine) {
  testing::internal::CaptureStdout();
  load_result result;
  result.ok = engine.load_description(engine.filesystem);
  result.output = after_engine_start(testing::internal::GetCapturedStdout());
  return result;
}

// Printed once the configuration was accepted. Expected outputs start with it whenever the reader
// got as far as the assets.
const char* const config_lines = "Config parsed successfully\n";

// The counts are of accepted assets: assets_line(1, 3) gives "Assets parsed successfully [ AUDIO =
// 1 TEXTURES = 3 ]" and a line break.
std::string assets_line(int audio, int textures) {
  return "Assets parsed successfully [ AUDIO = " + std::to_string(audio) +
         " TEXTURES = " + std::to_string(textures) + " ]\n";
}

// Joins three pieces of raw JSON without checking them, so a test can put a value of the wrong
// type in any place. ("{}", "{}", "[]") gives { "configuration": {}, "assets": {}, "flow": [] },
// the smallest description that loads.
std::string description(const std::string& configuration, const std::string& assets,
                        const std::string& flow) {
  return "{ \"configuration\": " + configuration + ", \"assets\": " + assets +
         ", \"flow\": " + flow + " }";
}

// An assets object with a single music entry and no textures, for tests whose subject is the
// configuration.
const char* const one_music = R"({ "music": [ { "ref": "m", "path": "data/m.mp3" } ] })";
// Members only, without the enclosing braces, so it has to be placed inside a flow entry after a
// comma. The three elements index the three vertices.
const char* const quad_geometry =
    R"("vs_src": "data/g.vs", "fs_src": "data/g.fs",
       "vertices": [ { "xyz": [0,0,0], "rgb": [1,1,1], "uv": [0,0] },
                     { "xyz": [1,0,0], "rgb": [1,1,1], "uv": [1,0] },
                     { "xyz": [0,1,0], "rgb": [1,1,1], "uv": [0,1] } ],
       "elements": [0, 1, 2])";

}  // namespace

// Other tests lean on these values: a configuration key that is absent or of the wrong type leaves
// the default in place, as the "{}" row of the configuration test expects.
TEST(core_engine_record, fresh_engine_has_the_documented_defaults) {
  demo_engine engine;
  EXPECT_TRUE(engine.native_screen);
  EXPECT_FALSE(engine.windowed);
  EXPECT_EQ(engine.width, 0);
  EXPECT_EQ(engine.height, 0);
  EXPECT_TRUE(engine.pre_load_all);
  EXPECT_TRUE(engine.default_music.empty());
  EXPECT_TRUE(engine.on_load.empty());
  EXPECT_TRUE(engine.on_start.empty());
  EXPECT_FALSE(engine.script_ready);
  EXPECT_FALSE(engine.description_loaded);
  EXPECT_EQ(engine.window, nullptr);
  EXPECT_EQ(engine.filesystem.state(), state_unopened);
}

// One description that uses all three sections, with the log and the engine's fields checked
// against it. It mixes single-quoted and double-quoted strings and opens with a comment line, all
// of which the reader has to take.
TEST(core_description, a_complete_description_fills_the_engine_and_logs_each_step) {
  demo_folder folder;
  // The include line names no folder, yet the text of data/common.js is expected in its place.
  folder.write("data/load.js", "print('from file');\n#include common.js\n");
  folder.write("data/common.js", "var shared = 1;");
  // The third flow entry says 'Geometry' with a capital, which is no known effect: it yields no
  // item and no log line, but its end time still counts. The texture ref 'missing' matches no
  // asset and is dropped without failing the load.
  folder.write("data/demo.json", R"(// a demo for the reader
{
  'configuration': {
    'nativeScreen': false, 'windowed': true, 'width': 1280.9, 'height': 720,
    'preLoadAll': false, 'defaultMusic': 'tune',
    'onLoad': 'print("inline");', 'onLoadSrc': 'data/load.js', 'onStart': 'var s = 0;'
  },
  'assets': {
    'music': [ { 'ref': 'tune', 'path': 'data/tune.mp3' } ],
    'textures': [ { 'ref': 'a', 'path': 'data/a.png' }, { 'ref': 'b', 'path': 'data/b.png' },
                  { 'ref': 'c', 'path': 'data/c.png' } ]
  },
  'flow': [
    { 'start': 0, 'end': 12.5, 'effect': 'single_shader', 'src': 'data/one.fs',
      'effectName': 'one', 'textures': [ { 'ref': 'a' }, { 'ref': 'missing' }, { 'ref': 'c' } ] },
    { 'start': 5, 'end': 90, 'effect': 'geometry', )" + std::string(quad_geometry) + R"( },
    { 'start': 1, 'end': 123.4567, 'effect': 'Geometry' },
    { 'start': 1e40, 'end': 3, 'effect': 'layers', 'effectName': 'stack',
      'final_vs': 'data/base3.vs', 'final_fs': 'data/final.fs', 'layers': [] }
  ]
})");
  demo_engine engine;
  const load_result result = load(engine);
  ASSERT_TRUE(result.ok);
  EXPECT_TRUE(engine.description_loaded);
  // The demo time is the largest end of all entries: of 12.5, 90, 123.4567 and 3 it is 123.4567,
  // printed with six significant digits as 123.457. ITEMS counts the three known effects only. The
  // unnamed geometry gets a substitute name in the log, while its name field stays empty.
  EXPECT_EQ(result.output, std::string(config_lines) + assets_line(1, 3) +
                               "* Loading Effect (Single Shader): data/one.fs\n"
                               "* Loading Effect (Geometry): Unnamed Geometry Flow\n"
                               "* Loading Effect (MultiLayer): stack\n"
                               "-- Preloading MultiLayer effect\n"
                               "Demo Flow parsed successfully [ ITEMS = 3; EXPECTED demo time = "
                               "123.457s ]\n");

  EXPECT_FALSE(engine.native_screen);
  EXPECT_TRUE(engine.windowed);
  // Fractions are cut off, not rounded: 1280.9 becomes 1280.
  EXPECT_EQ(engine.width, 1280);
  EXPECT_EQ(engine.height, 720);
  EXPECT_FALSE(engine.pre_load_all);
  EXPECT_EQ(engine.default_music, "tune");
  // The inline text comes first, then a line break, then the file's text with its include line
  // replaced. on_start has no source file, so no line break is added to it.
  EXPECT_EQ(engine.on_load, "print(\"inline\");\nprint('from file');\nvar shared = 1;\n");
  EXPECT_EQ(engine.on_start, "var s = 0;");
  ASSERT_EQ(engine.music_assets.size(), 1u);
  EXPECT_EQ(engine.music_assets[0].path, "data/tune.mp3");
  ASSERT_EQ(engine.textures.size(), 3u);

  ASSERT_EQ(engine.pending_items.size(), 3u);
  const flow_item& single = engine.pending_items[0];
  EXPECT_EQ(single.type, effect_single_shader);
  EXPECT_EQ(single.name, "one");
  EXPECT_EQ(single.start_time, 0.0f);
  EXPECT_EQ(single.end_time, 12.5f);
  ASSERT_EQ(single.textures.size(), 2u);
  // The items point at the engine's own texture records instead of holding copies, so those
  // records must stay where they are for as long as the items use them. The dropped ref leaves no
  // gap: 'c' moves up to index 1.
  EXPECT_EQ(single.textures[0], &engine.textures[0]);
  EXPECT_EQ(single.textures[1], &engine.textures[2]);
  const flow_item& geometry = engine.pending_items[1];
  EXPECT_EQ(geometry.type, effect_geometry);
  EXPECT_EQ(geometry.name, "");
  EXPECT_EQ(geometry.end_time, 90.0f);
  const flow_item& layers = engine.pending_items[2];
  EXPECT_EQ(layers.type, effect_layers);
  // 1e40 is beyond the largest float, about 3.4e38, so the start time becomes infinity and the
  // entry is still accepted.
  EXPECT_TRUE(std::isinf(layers.start_time));
  EXPECT_EQ(layers.end_time, 3.0f);
  // Reading a description neither loads nor starts an item; both flags are for later steps.
  for (const flow_item& item : engine.pending_items) {
    EXPECT_FALSE(item.loaded);
    EXPECT_FALSE(item.started);
  }
  // Finds the asset whose ref equals default_music, here "tune". Choosing it does not load it.
  EXPECT_TRUE(engine.choose_default_music());
  EXPECT_EQ(engine.music.path, "data/tune.mp3");
  EXPECT_FALSE(engine.music.loaded);

  // Once loaded, the description is not read again.
  folder.remove("data/demo.json");
  // With the file gone a second reading would have to fail, so true shows that the call returned
  // early. The count of 3 shows that no item was added twice.
  EXPECT_TRUE(engine.load_description(engine.filesystem));
  EXPECT_EQ(engine.pending_items.size(), 3u);
}

// None of the effect names here is known, so ITEMS stays 0 in each row and only the time varies.
TEST(core_description, flow_summary_formats_counts_and_times) {
  struct flow_case {
    const char* flow;
    const char* summary;
  };
  // An empty flow lasts 0 seconds, and an end of -4 loses against 12.5. Times print with six
  // significant digits: 0.1 stays 0.1 although a float cannot hold it exactly, and 1234567 turns
  // into 1.23457e+06.
  const flow_case cases[] = {
      {"[]", "ITEMS = 0; EXPECTED demo time = 0s ]"},
      {R"([ { "start": 0, "end": 90, "effect": "none" } ])", "ITEMS = 0; EXPECTED demo time = 90s ]"},
      {R"([ { "start": 3, "end": -4, "effect": "x" }, { "start": 0, "end": 12.5, "effect": "y" } ])",
       "ITEMS = 0; EXPECTED demo time = 12.5s ]"},
      {R"([ { "start": 0, "end": 0.1, "effect": "x" } ])", "ITEMS = 0; EXPECTED demo time = 0.1s ]"},
      {R"([ { "start": 0, "end": 1234567, "effect": "x" } ])",
       "ITEMS = 0; EXPECTED demo time = 1.23457e+06s ]"},
  };
  for (const flow_case& c : cases) {
    SCOPED_TRACE(c.flow);
    // The folder lives for one round. Its destructor restores the working directory, so the next
    // round remembers the right one before it creates a folder of the same name. The engine is
    // declared after it and is therefore destroyed first.
    demo_folder folder;
    folder.write("data/demo.json", description("{}", "{}", c.flow));
    demo_engine engine;
    const load_result result = load(engine);
    EXPECT_TRUE(result.ok);
    EXPECT_EQ(result.output, std::string(config_lines) + assets_line(0, 0) +
                                 "Demo Flow parsed successfully [ " + c.summary + "\n");
  }
}

// A key of the wrong type is treated as absent. That only fails the load where the size is
// required, namely when nativeScreen is false.
TEST(core_description, configuration_keys_count_only_with_their_json_type) {
  struct config_case {
    const char* configuration;
    bool valid;
    bool native_screen;
    bool windowed;
    bool pre_load_all;
    int width;
    int height;
  };
  // Large numbers wrap to 32 bits: 4294967297 is 2^32 + 1 and gives 1, 2.5e9 - 2^32 gives
  // -1794967296, and 1e300 gives 0. Width and height are stored together or not at all, so 640
  // without a height leaves both at 0. A boolean is not a number. The last row shows that windowed
  // and preLoadAll are applied even though the load fails.
  const config_case cases[] = {
      {"{}", true, true, false, true, 0, 0},
      {R"({ "nativeScreen": "no", "windowed": 1, "preLoadAll": null })", true, true, false, true, 0, 0},
      {R"({ "nativeScreen": true, "width": "wide" })", true, true, false, true, 0, 0},
      {R"({ "nativeScreen": false, "width": 640, "height": 480.99 })", true, false, false, true, 640, 480},
      {R"({ "nativeScreen": false, "width": 4294967297, "height": -1 })", true, false, false, true, 1, -1},
      {R"({ "nativeScreen": false, "width": 1e300, "height": 2.5e9 })", true, false, false, true, 0,
       -1794967296},
      {R"({ "nativeScreen": false, "width": true, "height": 480 })", false, false, false, true, 0, 0},
      {R"({ "nativeScreen": false, "width": 640 })", false, false, false, true, 0, 0},
      {R"({ "nativeScreen": false, "windowed": true, "preLoadAll": false, "height": 1 })", false,
       false, true, false, 0, 0},
  };
  for (const config_case& c : cases) {
    SCOPED_TRACE(c.configuration);
    demo_folder folder;
    folder.write("data/demo.json", description(c.configuration, one_music, "[]"));
    demo_engine engine;
    const load_result result = load(engine);
    EXPECT_EQ(result.ok, c.valid);
    // rfind with position 0 matches only at the very start, so this asks whether the output begins
    // with the configuration line. It must do so exactly when the configuration is valid.
    EXPECT_EQ(result.output.rfind(config_lines, 0) == 0, c.valid);
    EXPECT_EQ(engine.native_screen, c.native_screen);
    EXPECT_EQ(engine.windowed, c.windowed);
    EXPECT_EQ(engine.pre_load_all, c.pre_load_all);
    EXPECT_EQ(engine.width, c.width);
    EXPECT_EQ(engine.height, c.height);
  }
}

TEST(core_description, scripts_and_music_are_applied_even_when_the_size_is_missing) {
  demo_folder folder;
  folder.write("data/start.js", "var b = 2;");
  // onLoad is a number and is ignored, and its source file does not exist. Height is left out,
  // which is what makes the load fail.
  folder.write("data/demo.json",
               description(R"({ "nativeScreen": false, "width": 800, "defaultMusic": "m",
                               "onLoad": 5, "onLoadSrc": "data/missing.js",
                               "onStartSrc": "data/start.js" })",
                           one_music, "[]"));
  demo_engine engine;
  const load_result result = load(engine);
  EXPECT_FALSE(result.ok);
  EXPECT_FALSE(engine.description_loaded);
  // Loose-file mode reports the missing script file; no other line appears.
  EXPECT_EQ(result.output, "ERROR(FILE_NOT_FOUND):data/missing.js\n");
  EXPECT_EQ(engine.default_music, "m");
  // Empty inline text, the line break that joins it to the file's text, and nothing from the
  // missing file. on_start is built the same way, and the last line of data/start.js gains a line
  // break it did not have.
  EXPECT_EQ(engine.on_load, "\n");
  EXPECT_EQ(engine.on_start, "\nvar b = 2;\n");
  EXPECT_EQ(engine.width, 0);
}

// The log shows how far the reader got, so each row fixes the place where reading ends as well as
// the failure itself.
TEST(core_description, invalid_descriptions_stop_at_their_first_fault) {
  // output is the expected stdout after the engine's start-up lines.
  struct invalid_case {
    const char* name;
    std::string text;
    std::string output;
  };
  // What has been printed by the time the flow is reached, with no assets listed.
  const std::string assets0 = std::string(config_lines) + assets_line(0, 0);
  // A geometry entry that is complete in itself. It is placed on both sides of a faulty entry to
  // show which of the two is still read.
  const std::string geometry_entry =
      std::string(R"({ "start": 0, "end": 1, "effect": "geometry", "effectName": "g", )") +
      quad_geometry + " }";
  // The rows follow the reading order: text, configuration, assets, flow. Flow faults come in two
  // kinds. An entry that is no object, or has a bad start, end or effect, ends the reading at
  // once, so the second "g" is not logged. A fault in an effect's own data or textures is reported
  // and later entries are still read, though the load fails. That report has no line break, so the
  // next log line follows directly on it.
  const invalid_case cases[] = {
      {"no file", "", ""},
      {"not json", "{ 'configuration': { ", ""},
      {"an array", "[ 1, 2 ]", ""},
      {"configuration not an object", R"({ "configuration": [], "assets": {}, "flow": [] })", ""},
      {"assets missing", R"({ "configuration": {}, "flow": [] })", config_lines},
      {"assets an array", R"({ "configuration": {}, "assets": [], "flow": [] })", config_lines},
      {"music path a number",
       description("{}", R"({ "music": [ { "ref": "m", "path": 3 } ], "textures": 7 })", "[]"),
       std::string(config_lines) + "ERR: failed to parse sound assets!\n"},
      {"music element not an object", description("{}", R"({ "music": [ "m.mp3" ] })", "[]"),
       std::string(config_lines) + "ERR: failed to parse sound assets!\n"},
      {"texture without ref",
       description("{}", R"({ "textures": [ { "ref": "t", "path": "t.png" }, { "path": "u.png" } ] })",
                   "[]"),
       std::string(config_lines) + "ERR: failed to parse texture assets!\n"},
      {"flow missing", R"({ "configuration": {}, "assets": {} })", assets0},
      {"flow an object", description("{}", "{}", "{}"), assets0},
      {"flow element not an object",
       description("{}", "{}", R"([ "x", { "start": 0, "end": 1, "effect": "x" } ])"), assets0},
      {"flow entry with a string start",
       description("{}", "{}",
                   R"([ { "start": "0", "end": 1, "effect": "single_shader", "src": "a" } ])"),
       assets0},
      {"flow entry with a boolean end",
       description("{}", "{}", R"([ { "start": 0, "end": true, "effect": "x" } ])"), assets0},
      {"flow entry without effect",
       description("{}", "{}",
                   "[ " + geometry_entry + R"(, { "start": 0, "end": 1 }, )" + geometry_entry + " ]"),
       assets0 + "* Loading Effect (Geometry): g\n"},
      {"geometry without vertices, later entries still logged",
       description("{}", "{}",
                   R"([ { "start": 0, "end": 1, "effect": "geometry", "effectName": "broken",
                          "vs_src": "a", "fs_src": "b", "elements": [] },
                        { "start": 0, "end": 1, "effect": "single_shader", "src": "data/x.fs" } ])"),
       assets0 +
           "* Loading Effect (Geometry): broken\n"
           "ERR: preloading of the last flow has failed!* Loading Effect (Single Shader): "
           "data/x.fs\n"},
      {"single shader without src",
       description("{}", "{}", R"([ { "start": 0, "end": 1, "effect": "single_shader" } ])"),
       assets0 +
           "* Loading Effect (Single Shader): \n"
           "ERR: preloading of the last flow has failed!"},
      {"layers without layers",
       description("{}", "{}",
                   R"([ { "start": 0, "end": 1, "effect": "layers", "final_vs": "v",
                          "final_fs": "f" } ])"),
       assets0 +
           "* Loading Effect (MultiLayer): \n"
           "-- Preloading MultiLayer effect\n"
           "ERR: preloading of the last flow has failed!"},
      {"flow texture element not an object",
       description("{}", R"({ "textures": [ { "ref": "t", "path": "t.png" } ] })",
                   R"([ { "start": 0, "end": 1, "effect": "single_shader", "src": "s",
                          "textures": [ "t" ] },
                        { "start": 0, "end": 1, "effect": "single_shader", "src": "s2" } ])"),
       std::string(config_lines) + assets_line(0, 1) +
           "* Loading Effect (Single Shader): s\n"
           "ERR: preloading of the last flow has failed!"
           "* Loading Effect (Single Shader): s2\n"},
      {"flow texture ref a number",
       description("{}", "{}",
                   R"([ { "start": 0, "end": 1, "effect": "single_shader", "src": "s",
                          "textures": [ { "ref": 1 } ] } ])"),
       assets0 +
           "* Loading Effect (Single Shader): s\n"
           "ERR: preloading of the last flow has failed!"},
  };
  for (const invalid_case& c : cases) {
    SCOPED_TRACE(c.name);
    demo_folder folder;
    // An empty text means that no file is written at all, which is a different fault from an empty
    // file.
    if (!c.text.empty()) folder.write("data/demo.json", c.text);
    demo_engine engine;
    // Whatever goes to stderr is dropped and not compared; only stdout is part of the expectation.
    testing::internal::CaptureStderr();
    const load_result result = load(engine);
    testing::internal::GetCapturedStderr();
    EXPECT_FALSE(result.ok);
    EXPECT_FALSE(engine.description_loaded);
    std::string output = result.output;
    // This row is recognised by its name and its own output field is not used, so the name here
    // and in the table must stay equal.
    if (std::string(c.name) == "no file") {
      EXPECT_EQ(output, "ERROR(FILE_NOT_FOUND):data/demo.json\n");
    } else {
      EXPECT_EQ(output, c.output);
    }
  }
}

// A failed load does not roll back. Callers have to go by the result or description_loaded, not by
// whether the lists are empty.
TEST(core_description, what_was_read_before_a_fault_stays_in_the_engine) {
  {
    demo_folder folder;
    // The second music entry has a number as ref. The first was stored before that was seen and
    // remains.
    folder.write("data/demo.json",
                 description("{}", R"({ "music": [ { "ref": "a", "path": "a.mp3" }, { "ref": 1 } ] })",
                             "[]"));
    demo_engine engine;
    EXPECT_FALSE(load(engine).ok);
    ASSERT_EQ(engine.music_assets.size(), 1u);
    EXPECT_EQ(engine.music_assets[0].ref, "a");
  }
  {
    // The braces end the first folder before this one is made; both have the same name, as they
    // belong to the same test.
    demo_folder folder;
    // The second entry lacks its start, which ends the reading after the first item was stored.
    folder.write("data/demo.json",
                 description("{}", "{}",
                             R"([ { "start": 0, "end": 1, "effect": "single_shader", "src": "s" },
                                  { "end": 1, "effect": "single_shader", "src": "t" } ])"));
    demo_engine engine;
    EXPECT_FALSE(load(engine).ok);
    ASSERT_EQ(engine.pending_items.size(), 1u);
    EXPECT_EQ(engine.pending_items[0].single_shader.src, "s");
  }
}

// The comparison is exact and runs in list order.
TEST(core_description, default_music_takes_the_first_asset_with_an_equal_ref) {
  struct music_case {
    const char* assets;
    const char* default_music;
    bool chosen;
    const char* path;
  };
  // Of two equal refs the first wins; "m2" does not match "m", and neither does "M". A null
  // default_music leaves the key out, so the engine's name stays empty: that matches an asset
  // whose ref is empty, and otherwise nothing.
  const music_case cases[] = {
      {R"({ "music": [ { "ref": "m", "path": "first" }, { "ref": "m", "path": "second" } ] })", "m",
       true, "first"},
      {R"({ "music": [ { "ref": "m2", "path": "long" }, { "ref": "m", "path": "exact" } ] })", "m",
       true, "exact"},
      {R"({ "music": [ { "ref": "", "path": "unnamed" } ] })", nullptr, true, "unnamed"},
      {R"({ "music": [ { "ref": "m", "path": "x" } ] })", nullptr, false, ""},
      {R"({ "music": [ { "ref": "M", "path": "x" } ] })", "m", false, ""},
      {"{}", "m", false, ""},
  };
  for (const music_case& c : cases) {
    SCOPED_TRACE(c.assets);
    demo_folder folder;
    // "m" gives { "defaultMusic": "m" }; null gives an empty configuration.
    const std::string config = c.default_music == nullptr
                                   ? std::string("{}")
                                   : std::string(R"({ "defaultMusic": ")") + c.default_music + "\" }";
    folder.write("data/demo.json", description(config, c.assets, "[]"));
    demo_engine engine;
    // A default music that names no asset is not a fault of the description. It only shows when
    // the music is chosen, which then returns false and leaves the path empty.
    ASSERT_TRUE(load(engine).ok);
    EXPECT_EQ(engine.choose_default_music(), c.chosen);
    EXPECT_EQ(engine.music.path, c.path);
  }
}

TEST(core_description, description_lines_may_include_other_resources) {
  demo_folder folder;
  // This fragment is not valid JSON alone, so the test passes only if the include is expanded
  // before the text is parsed. The include stands on a line of its own.
  folder.write("data/flow.inc", R"("flow": [ { "start": 0, "end": 2, "effect": "none" } ])");
  folder.write("data/demo.json",
               "{ \"configuration\": {}, \"assets\": {},\n#include flow.inc\n}\n");
  demo_engine engine;
  const load_result result = load(engine);
  EXPECT_TRUE(result.ok);
  EXPECT_NE(result.output.find("EXPECTED demo time = 2s ]"), std::string::npos);
}

// Nothing thrown inside init reaches the caller: a failure there is a failed
// load with its usual box. The first box throws, as an allocation might.
TEST(core_engine_record, an_exception_inside_init_becomes_the_failed_load_box) {
  demo_folder folder;
  folder.write("data/demo.json", "{ not a description");
  // Declared before the engine because the sink keeps a reference to it.
  std::vector<std::string> shown;
  demo_engine engine;
  // The message is recorded before the throw, so the first box is counted although showing it
  // failed. Later messages are accepted normally.
  engine.set_message_sink([&shown](const std::string& message) {
    shown.push_back(message);
    if (shown.size() == 1) throw std::bad_alloc();
  });
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  bool initialised = true;
  EXPECT_NO_THROW(initialised = engine.init());
  testing::internal::GetCapturedStderr();
  testing::internal::GetCapturedStdout();
  EXPECT_FALSE(initialised);
  // The first message is the ordinary report of the unreadable description, whose sink throws. The
  // second is shown after init has caught that exception, and then init returns false.
  EXPECT_EQ(shown, (std::vector<std::string>{"Invalid or corrupted demo config!",
                                             "Invalid or corrupted demo config!"}));
}
