// Descriptions no one meant to write: thousands of mutations of a complete
// description, by value type and by byte, must each be read to a clean yes
// or no, never to a crash, an exception or a read of memory that is not
// there (the sanitizer build checks the last). Resources come from a small
// archive, so that no mutated name can reach the disk.

#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include <json/json.h>

#include "core/demo_engine.h"
#include "core/json_text.h"
#include "resources/archive_writer.h"

namespace fs = std::filesystem;

namespace {

const char* const seed = R"({
  "configuration": { "nativeScreen": false, "windowed": true, "width": 640, "height": 360,
                     "preLoadAll": false, "defaultMusic": "m", "onLoad": "var a = 1;",
                     "onLoadSrc": "data/load.js", "onStart": "print('s');", "onStartSrc": "data/load.js" },
  "assets": { "music": [ { "ref": "m", "path": "data/m.mp3" } ],
              "textures": [ { "ref": "t", "path": "data/t.png" }, { "ref": "u", "path": "data/u.png" } ] },
  "flow": [
    { "start": 0, "end": 2.5, "effect": "single_shader", "effectName": "one", "src": "data/a.fs",
      "filtering": true, "textures": [ { "ref": "t" }, { "ref": "u" } ],
      "triggers": { "onLoad": "var b;", "beforeRender": "var c;", "afterRenderSrc": "data/load.js" } },
    { "start": 1, "end": 4, "effect": "geometry", "effectName": "two", "vs_src": "data/g.vs",
      "fs_src": "data/g.fs", "filtering": false,
      "vertices": [ { "xyz": [0, 0, 0], "rgb": [1, 0, 0], "uv": [0, 0] },
                    { "xyz": [1, 0, 0], "rgb": [0, 1, 0], "uv": [1, 0] },
                    { "xyz": [0, 1, 0], "rgb": [0, 0, 1], "uv": [0, 1] } ],
      "elements": [0, 1, 2], "triggers": { "onStartSrc": "data/load.js" } },
    { "start": 2, "end": 6, "effect": "layers", "effectName": "three", "final_vs": "data/base3.vs",
      "final_fs": "data/f.fs", "filtering": true, "textures": [ { "ref": "t" } ],
      "layers": [ { "vs_src": "data/g.vs", "fs_src": "data/g.fs",
                    "vertices": [ { "xyz": [0, 0, 0], "rgb": [1, 1, 1], "uv": [0, 0] } ],
                    "elements": [0, 0, 0] } ],
      "triggers": { "onLoad": "var d;" } }
  ]
})";

// A replacement value of every JSON type, including awkward numbers.
Json::Value odd_value(std::mt19937& random) {
  switch (random() % 12) {
    case 0: return Json::Value();
    case 1: return Json::Value(true);
    case 2: return Json::Value(-1);
    case 3: return Json::Value(1e300);
    case 4: return Json::Value(-1e300);
    case 5: return Json::Value(static_cast<Json::UInt64>(18446744073709551615ull));
    case 6: return Json::Value(static_cast<Json::Int64>(-9223372036854775807ll - 1));
    case 7: return Json::Value("");
    case 8: return Json::Value("data/load.js");
    case 9: return Json::Value(Json::arrayValue);
    case 10: return Json::Value(Json::objectValue);
    default: {
      Json::Value list(Json::arrayValue);
      list.append(Json::Value(Json::objectValue));
      list.append(2.9);
      return list;
    }
  }
}

// Replaces, removes or wraps one value somewhere in `value`.
void mutate(Json::Value& value, std::mt19937& random, int depth = 0) {
  const bool container = value.isObject() || value.isArray();
  if (!container || value.empty() || random() % 4 == 0 || depth > 8) {
    value = (random() % 5 == 0 && depth > 0) ? Json::Value(Json::arrayValue) : odd_value(random);
    if (value.isArray() && random() % 2 == 0) value.append(odd_value(random));
    return;
  }
  if (value.isArray()) {
    const Json::ArrayIndex i = random() % value.size();
    if (random() % 6 == 0) {
      Json::Value removed;
      value.removeIndex(i, &removed);
    } else {
      mutate(value[i], random, depth + 1);
    }
    return;
  }
  const std::vector<std::string> keys = value.getMemberNames();
  const std::string& key = keys[random() % keys.size()];
  if (random() % 6 == 0) {
    value.removeMember(key);
  } else {
    mutate(value[key], random, depth + 1);
  }
}

class description_robustness : public testing::Test {
protected:
  void SetUp() override {
    const auto* info = testing::UnitTest::GetInstance()->current_test_info();
    folder_ = fs::temp_directory_path() / (std::string("kestrune-core-") + info->name());
    fs::remove_all(folder_);
    fs::create_directories(folder_);
    previous_ = fs::current_path();
    fs::current_path(folder_);
    const std::string script = "var from_file = 1;\n#include other.js\n";
    std::string error;
    ASSERT_TRUE(write_archive("demo.dat", {{"data/load.js", {script.begin(), script.end()}}}, error))
        << error;
    reader_.open();
    ASSERT_EQ(reader_.state(), state_archive);
  }
  void TearDown() override {
    fs::current_path(previous_);
    fs::remove_all(folder_);
  }

  // Reads one description text; true when it was accepted.
  bool read(const std::string& text) {
    demo_engine engine;
    std::string errors;
    parse_description_text(text, engine.description, errors);
    engine.description_reader = &reader_;
    bool accepted = false;
    EXPECT_NO_THROW(accepted = engine.parse_description()) << text;
    return accepted;
  }

  demo_filesystem reader_;
  fs::path folder_;
  fs::path previous_;
};

}  // namespace

TEST_F(description_robustness, mutated_value_types_are_accepted_or_rejected_cleanly) {
  Json::Value original;
  std::string errors;
  ASSERT_TRUE(parse_description_text(seed, original, errors)) << errors;
  Json::StreamWriterBuilder writer;
  writer["indentation"] = "";
  std::mt19937 random(20261215);
  int accepted = 0;
  testing::internal::CaptureStdout();
  const bool seed_accepted = read(Json::writeString(writer, original));
  for (int round = 0; round < 10000; ++round) {
    Json::Value copy = original;
    for (int changes = 1 + static_cast<int>(random() % 3); changes > 0; --changes) {
      mutate(copy, random);
    }
    if (read(Json::writeString(writer, copy))) ++accepted;
  }
  testing::internal::GetCapturedStdout();
  EXPECT_TRUE(seed_accepted);
  // Both outcomes occur: the mutations reach past the first check.
  EXPECT_GT(accepted, 0);
  EXPECT_LT(accepted, 10000);
}

TEST_F(description_robustness, mutated_bytes_are_accepted_or_rejected_cleanly) {
  const std::string original = seed;
  const std::string alphabet = "{}[]:,'\"\\/*0123456789.-+eE \n\ttrufalsn";
  std::mt19937 random(1215);
  int accepted = 0;
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  for (int round = 0; round < 10000; ++round) {
    std::string text = original;
    for (int changes = 1 + static_cast<int>(random() % 4); changes > 0 && !text.empty(); --changes) {
      const std::size_t at = random() % text.size();
      switch (random() % 3) {
        case 0: text[at] = alphabet[random() % alphabet.size()]; break;
        case 1: text.erase(at, 1 + random() % 8); break;
        default: text.insert(at, 1, alphabet[random() % alphabet.size()]); break;
      }
    }
    if (read(text)) ++accepted;
  }
  testing::internal::GetCapturedStderr();
  testing::internal::GetCapturedStdout();
  // Both outcomes occur: some changes fall where they do no harm (blanks,
  // inside strings), the others break the text or its values.
  EXPECT_GT(accepted, 0);
  EXPECT_LT(accepted, 10000);
}
