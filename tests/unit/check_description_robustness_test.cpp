// The description checker over the descriptions no one meant to write: every
// mutation of the robustness seed is checked to a list of problems without a
// crash, an exception or a hang, and each problem it names has a place in
// the description. The sanitizer build checks the memory.

#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <string>

#include <json/json.h>

#include "check/demo_checker.h"
#include "check/problem_list.h"
#include "core/json_text.h"
#include "unit/description_mutations.h"

namespace fs = std::filesystem;

namespace {

// Runs in an empty folder, so that no name in a mutated description reaches
// a file.
class check_robustness : public testing::Test {
protected:
  void SetUp() override {
    const auto* info = testing::UnitTest::GetInstance()->current_test_info();
    folder_ = fs::temp_directory_path() / (std::string("kestrune-check-") + info->name());
    fs::remove_all(folder_);
    fs::create_directories(folder_);
    previous_ = fs::current_path();
    fs::current_path(folder_);
  }
  void TearDown() override {
    fs::current_path(previous_);
    fs::remove_all(folder_);
  }

  // Checks one text; the number of errors found.
  std::size_t check(const std::string& text) {
    problem_list problems;
    check_description_text(text.data(), text.size(), problems);
    for (const check_problem& problem : problems.sorted()) {
      EXPECT_EQ(problem.where.file, "data/demo.json") << text;
      EXPECT_FALSE(problem.message.empty()) << text;
    }
    return problems.errors();
  }

  fs::path folder_;
  fs::path previous_;
};

}  // namespace

TEST_F(check_robustness, the_seed_has_no_description_error) {
  EXPECT_EQ(check(description_mutations::seed), 0u);
}

TEST_F(check_robustness, mutated_value_types_are_checked_cleanly) {
  Json::Value original;
  std::string errors;
  ASSERT_TRUE(parse_description_text(description_mutations::seed, original, errors)) << errors;
  Json::StreamWriterBuilder writer;
  writer["indentation"] = " ";
  std::mt19937 random(20261216);
  int with_errors = 0;
  for (int round = 0; round < 3000; ++round) {
    Json::Value copy = original;
    for (int changes = 1 + static_cast<int>(random() % 3); changes > 0; --changes)
      description_mutations::mutate(copy, random);
    if (check(Json::writeString(writer, copy)) > 0) ++with_errors;
  }
  // Both outcomes occur: the mutations reach past the first rule.
  EXPECT_GT(with_errors, 0);
  EXPECT_LT(with_errors, 3000);
}

TEST_F(check_robustness, mutated_bytes_are_checked_cleanly) {
  std::mt19937 random(1216);
  for (int round = 0; round < 3000; ++round)
    check(description_mutations::mutate_bytes(description_mutations::seed, random));
}
