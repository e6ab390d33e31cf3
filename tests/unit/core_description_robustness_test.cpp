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
#include "unit/description_mutations.h"

namespace fs = std::filesystem;

namespace {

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
  ASSERT_TRUE(parse_description_text(description_mutations::seed, original, errors)) << errors;
  Json::StreamWriterBuilder writer;
  writer["indentation"] = "";
  std::mt19937 random(20261215);
  int accepted = 0;
  testing::internal::CaptureStdout();
  const bool seed_accepted = read(Json::writeString(writer, original));
  for (int round = 0; round < 10000; ++round) {
    Json::Value copy = original;
    for (int changes = 1 + static_cast<int>(random() % 3); changes > 0; --changes) {
      description_mutations::mutate(copy, random);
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
  const std::string original = description_mutations::seed;
  std::mt19937 random(1215);
  int accepted = 0;
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  for (int round = 0; round < 10000; ++round) {
    if (read(description_mutations::mutate_bytes(original, random))) ++accepted;
  }
  testing::internal::GetCapturedStderr();
  testing::internal::GetCapturedStdout();
  // Both outcomes occur: some changes fall where they do no harm (blanks,
  // inside strings), the others break the text or its values.
  EXPECT_GT(accepted, 0);
  EXPECT_LT(accepted, 10000);
}
