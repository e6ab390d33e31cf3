// The file watchers on real files in a temporary folder: each kind must see
// a file written in place, a file replaced by a rename (how many editors
// save), a file deleted and one restored, and nothing of unwatched files.
// Changes are coalesced into one batch per quiet moment.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "watch/change_batch.h"
#include "watch/inotify_file_watcher.h"
#include "watch/polling_file_watcher.h"

namespace fs = std::filesystem;

namespace {

struct watcher_kind {
  const char* name;
  std::function<std::unique_ptr<file_watcher>()> make;
};

void write(const fs::path& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

class file_watchers : public testing::TestWithParam<watcher_kind> {
protected:
  void SetUp() override {
    root = fs::temp_directory_path() / ("kestrune-watch-" + std::to_string(::getpid()) + "-" +
                                        GetParam().name);
    fs::remove_all(root);
    fs::create_directories(root / "data");
    previous = fs::current_path();
    fs::current_path(root);
    write("data/a.fs", "a");
    write("data/b.fs", "b");
    write("data/other.txt", "o");
    watcher = GetParam().make();
    ASSERT_TRUE(watcher->watch({"data/a.fs", "data/b.fs", "data/missing.js"}));
  }
  void TearDown() override {
    fs::current_path(previous);
    fs::remove_all(root);
  }

  // Changes seen within a bounded wait: a polling watcher sees a change at
  // once, the kernel's events are queued when the write returns.
  std::vector<std::string> changes_until(std::size_t count) {
    std::vector<std::string> seen;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    while (seen.size() < count && std::chrono::steady_clock::now() < end) {
      for (const std::string& name : watcher->changes()) seen.push_back(name);
      if (seen.size() < count) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return seen;
  }

  // The distinct names changed, once `count` of them were seen or the wait
  // is over.
  std::set<std::string> distinct_changes_until(std::size_t count) {
    std::set<std::string> seen;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    while (seen.size() < count && std::chrono::steady_clock::now() < end) {
      for (const std::string& name : watcher->changes()) seen.insert(name);
      if (seen.size() < count) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return seen;
  }

  fs::path root;
  fs::path previous;
  std::unique_ptr<file_watcher> watcher;
};

using names = std::vector<std::string>;

TEST_P(file_watchers, see_writes_renames_deletions_and_restorations_of_watched_files_only) {
  EXPECT_EQ(watcher->changes(), names{});

  write("data/a.fs", "a written in place");
  write("data/other.txt", "not watched");
  EXPECT_EQ(changes_until(1), names{"data/a.fs"});

  write("data/b.fs.tmp", "b saved through a rename");
  fs::rename("data/b.fs.tmp", "data/b.fs");
  EXPECT_EQ(changes_until(1), names{"data/b.fs"});

  fs::remove("data/a.fs");
  EXPECT_EQ(changes_until(1), names{"data/a.fs"});
  write("data/a.fs", "a restored");
  EXPECT_EQ(changes_until(1), names{"data/a.fs"});

  write("data/missing.js", "a file that did not exist yet");
  EXPECT_EQ(changes_until(1), names{"data/missing.js"});

  // Several saves of one file between two looks are one change.
  write("data/b.fs", "1");
  write("data/b.fs", "22");
  write("data/b.fs", "333");
  EXPECT_EQ(changes_until(1), names{"data/b.fs"});
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_EQ(watcher->changes(), names{});
}

TEST_P(file_watchers, follow_a_new_set_of_files) {
  ASSERT_TRUE(watcher->watch({"data/other.txt"}));
  write("data/a.fs", "no longer watched");
  write("data/other.txt", "watched now");
  EXPECT_EQ(changes_until(1), names{"data/other.txt"});
}

// A reload reads files and only then names them to the watcher: a file
// saved in between is a change, one saved well before is not.
TEST_P(file_watchers, see_a_file_saved_while_the_demo_was_read) {
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  watcher->reading_begins();
  write("data/new.fs", "saved while the demo was read");
  ASSERT_TRUE(watcher->watch({"data/a.fs", "data/other.txt", "data/new.fs"}));
  EXPECT_EQ(changes_until(1), names{"data/new.fs"});
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_EQ(watcher->changes(), names{});
}

// Folders that do not exist yet, folders deleted and made again, and files
// that are symbolic links to files elsewhere: each change is seen, and the
// changes after it too.
TEST_P(file_watchers, see_files_in_late_remade_and_linked_places) {
  fs::create_directories("elsewhere");
  write("elsewhere/real.fs", "real");
  fs::create_symlink("../elsewhere/real.fs", "data/linked.fs");
  ASSERT_TRUE(watcher->watch({"data/a.fs", "data/linked.fs", "late/deep/c.fs"}));
  using set = std::set<std::string>;
  // The link was made under the first set's watch: that change is not the
  // one looked for.
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  watcher->changes();

  write("elsewhere/real.fs", "the link's target written");
  EXPECT_EQ(distinct_changes_until(1), set{"data/linked.fs"});

  fs::create_directories("late/deep");
  write("late/deep/c.fs", "made with its folders");
  EXPECT_EQ(distinct_changes_until(1), set{"late/deep/c.fs"});
  write("late/deep/c.fs", "written again");
  EXPECT_EQ(distinct_changes_until(1), set{"late/deep/c.fs"});

  fs::remove_all("data");
  EXPECT_EQ(distinct_changes_until(2), (set{"data/a.fs", "data/linked.fs"}));
  fs::create_directories("data");
  write("data/a.fs", "in the folder made again");
  EXPECT_EQ(distinct_changes_until(1), set{"data/a.fs"});
  write("data/a.fs", "written again");
  EXPECT_EQ(distinct_changes_until(1), set{"data/a.fs"});

  // A folder moved away takes its files; one moved back brings them.
  fs::rename("late", "later");
  EXPECT_EQ(distinct_changes_until(1), set{"late/deep/c.fs"});
  fs::rename("later", "late");
  EXPECT_EQ(distinct_changes_until(1), set{"late/deep/c.fs"});
  write("late/deep/c.fs", "written after the moves");
  EXPECT_EQ(distinct_changes_until(1), set{"late/deep/c.fs"});
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_EQ(watcher->changes(), names{});
}

INSTANTIATE_TEST_SUITE_P(
    kinds, file_watchers,
    testing::Values(watcher_kind{"polling", [] { return std::make_unique<polling_file_watcher>(); }},
                    watcher_kind{"inotify", [] { return std::make_unique<inotify_file_watcher>(); }}),
    [](const testing::TestParamInfo<watcher_kind>& info) { return std::string(info.param.name); });

TEST(change_batches, are_handed_over_after_a_quiet_moment_or_a_longest_wait) {
  constexpr std::int64_t ms = 1'000'000;
  change_batch batch(20 * ms, 100 * ms);
  EXPECT_FALSE(batch.ready(0));

  batch.add({"b.fs"}, 0);
  batch.add({"a.fs", "b.fs"}, 10 * ms);
  EXPECT_FALSE(batch.ready(25 * ms)) << "a change came 15 ms ago";
  EXPECT_TRUE(batch.ready(30 * ms));
  EXPECT_EQ(batch.take(), (names{"a.fs", "b.fs"}));
  EXPECT_FALSE(batch.ready(1000 * ms));

  // A stream of changes never quiet for 20 ms is still handed over.
  for (std::int64_t t = 200; t <= 300; t += 10) batch.add({"c.fs"}, t * ms);
  EXPECT_TRUE(batch.ready(300 * ms));
  EXPECT_EQ(batch.take(), names{"c.fs"});
}

}  // namespace
