// The error box's seam and its POSIX dialog program selection, with stand-in
// dialog programs that record how they were started.
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>

#include "resources/error_box.h"
#include "resources_test_support.h"

using namespace resources_test;
using testing::internal::CaptureStderr;
using testing::internal::CaptureStdout;
using testing::internal::GetCapturedStderr;
using testing::internal::GetCapturedStdout;

namespace {

TEST(error_box_seam, hands_messages_to_the_installed_handler) {
  std::vector<std::string> seen;
  // The handler refers to the local vector, so it has to be taken out before this test returns.
  set_error_box_handler([&](const std::string& m) { seen.push_back(m); });
  CaptureStdout();
  CaptureStderr();
  show_error_box("first");
  show_error_box("second\nline");
  // An installed handler replaces the output altogether: the message must not reach either stream
  // as well.
  EXPECT_EQ(GetCapturedStderr(), "");
  EXPECT_EQ(GetCapturedStdout(), "");
  // The handler is global; left in place, it would also swallow the messages of the tests below.
  set_error_box_handler({});
  EXPECT_EQ(seen, (std::vector<std::string>{"first", "second\nline"}));
}

#ifndef _WIN32

// Sets environment variables for one test and restores them afterwards.
class scoped_env {
public:
  void set(const char* name, const char* value) {
    const char* old = std::getenv(name);
    // The old value is copied before the change, since setenv may invalidate the pointer. nullopt
    // records that the variable was not set, which differs from being empty.
    saved.push_back({name, old ? std::optional<std::string>(old) : std::nullopt});
    // A null value removes the variable.
    if (value)
      setenv(name, value, 1);
    else
      unsetenv(name);
  }
  ~scoped_env() {
    // Undone from last to first, because a name may be set twice. SetUp sets DISPLAY to :99 and a
    // test may then remove it; going backwards restores :99 first and the value from before the
    // test last.
    for (auto it = saved.rbegin(); it != saved.rend(); ++it) {
      if (it->second)
        setenv(it->first.c_str(), it->second->c_str(), 1);
      else
        unsetenv(it->first.c_str());
    }
  }

private:
  std::vector<std::pair<std::string, std::optional<std::string>>> saved;
};

class posix_error_box_test : public temp_dir_test {
protected:
  // A stand-in dialog program on its own PATH: it waits a moment, then
  // records its arguments, NUL-separated, in "<name>.args".
  void fake_dialog(const std::string& name) {
    const std::filesystem::path script = dir / "bin" / name;
    write_file(script, "#!/bin/sh\n/bin/sleep 0.3\nfor a in \"$@\"; do printf '%s\\0' \"$a\"; done > '" +
                           (dir / (name + ".args")).string() + "'\n");
    std::filesystem::permissions(script, std::filesystem::perms::owner_all);
  }
  std::vector<std::string> recorded_args(const std::string& name) {
    // An argument cannot contain a NUL, so the split is exact: "a", NUL, "b", NUL gives a and b,
    // and an empty argument is kept as an empty string.
    const std::string raw = read_file(dir / (name + ".args"));
    std::vector<std::string> args;
    std::size_t start = 0;
    for (std::size_t nul; (nul = raw.find('\0', start)) != std::string::npos; start = nul + 1)
      args.push_back(raw.substr(start, nul - start));
    return args;
  }
  void SetUp() override {
    temp_dir_test::SetUp();
    std::filesystem::create_directories(dir / "bin");
    // Replaces PATH instead of extending it, so dialog programs installed on the machine are not
    // found.
    env.set("PATH", (dir / "bin").c_str());
    env.set("DISPLAY", ":99");
    env.set("WAYLAND_DISPLAY", nullptr);
  }
  // Puts the variables back when the fixture is destroyed, also after a failed test.
  scoped_env env;
};

// Read by a shell, this text would create a file named pwned. The backslash and n at its end are
// two characters, not a line feed.
const std::string tricky = "it's $(touch pwned) `x` \"q\" ; * \\n";

TEST_F(posix_error_box_test, writes_standard_error_alone_without_a_display) {
  env.set("DISPLAY", nullptr);
  fake_dialog("zenity");
  CaptureStdout();
  CaptureStderr();
  show_error_box("no display here");
  EXPECT_EQ(GetCapturedStderr(), "no display here\n");
  EXPECT_EQ(GetCapturedStdout(), "");
  // zenity could be found, so the missing record shows that the display is checked before a
  // program is started.
  EXPECT_FALSE(std::filesystem::exists(dir / "zenity.args"));
}

TEST_F(posix_error_box_test, a_wayland_display_alone_is_a_display) {
  env.set("DISPLAY", nullptr);
  env.set("WAYLAND_DISPLAY", "wayland-0");
  fake_dialog("zenity");
  show_error_box("on wayland");
  EXPECT_TRUE(std::filesystem::exists(dir / "zenity.args"));
}

TEST_F(posix_error_box_test, writes_standard_error_alone_without_a_dialog_program) {
  // The folder on PATH is empty here, while DISPLAY is set by SetUp.
  CaptureStdout();
  CaptureStderr();
  show_error_box("nothing to show it");
  EXPECT_EQ(GetCapturedStderr(), "nothing to show it\n");
  EXPECT_EQ(GetCapturedStdout(), "");
}

TEST_F(posix_error_box_test, prefers_zenity_passes_the_message_as_one_argument_and_waits) {
  fake_dialog("zenity");
  fake_dialog("kdialog");
  fake_dialog("xmessage");
  CaptureStderr();
  show_error_box(tricky);
  EXPECT_EQ(GetCapturedStderr(), tricky + "\n");
  EXPECT_EQ(recorded_args("zenity"),
            (std::vector<std::string>{"--error", "--title=Error", "--no-markup", "--text=" + tricky}))
      << "the box returned only after the program had finished";
  // The first program found is the one that runs; the others are not started as well.
  EXPECT_FALSE(std::filesystem::exists(dir / "kdialog.args"));
  EXPECT_FALSE(std::filesystem::exists(dir / "pwned"));
}

TEST_F(posix_error_box_test, falls_back_to_kdialog_then_xmessage) {
  fake_dialog("kdialog");
  fake_dialog("xmessage");
  show_error_box(tricky);
  EXPECT_EQ(recorded_args("kdialog"),
            (std::vector<std::string>{"--title", "Error", "--error", tricky}));
  EXPECT_FALSE(std::filesystem::exists(dir / "xmessage.args"));

  // With kdialog gone, xmessage is the one left to find.
  std::filesystem::remove(dir / "bin" / "kdialog");
  show_error_box("-title looks like an option");
  // The message starts with a dash and is passed with a blank in front, so that xmessage does not
  // read it as an option.
  EXPECT_EQ(recorded_args("xmessage"),
            (std::vector<std::string>{"-title", "Error", "-buttons", "OK", "-default", "OK",
                                      "-center", " -title looks like an option"}));
}

#endif

}  // namespace
