// The real error box under X: shown by xmessage, found on screen, dismissed
// by clicking its OK button with xdotool, after which show_error_box returns.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <thread>

#include "gl/dialog_button.h"
#include "resources/error_box.h"

namespace {

namespace fs = std::filesystem;
using clock_type = std::chrono::steady_clock;

// Where `tool` is on the PATH; empty when it is not there.
std::string on_path(const std::string& tool) {
  const char* path = std::getenv("PATH");
  std::istringstream dirs(path != nullptr ? path : "");
  std::string dir;
  while (std::getline(dirs, dir, ':')) {
    const fs::path candidate = fs::path(dir.empty() ? "." : dir) / tool;
    if (access(candidate.c_str(), X_OK) == 0) return candidate.string();
  }
  return {};
}

std::string xdotool;
std::string xwininfo;

std::string run_output(const std::string& cmd) {
  std::string out;
  if (FILE* p = popen(cmd.c_str(), "r")) {
    char buf[4096];
    std::size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
    pclose(p);
  }
  return out;
}

// The id of the top-level window whose class instance is `instance`, or
// empty. Other tests may show boxes captioned "Error" on the same display at
// the same time; the instance name tells ours apart.
std::string find_window(const std::string& instance) {
  std::istringstream ids(
      run_output(xdotool + " search --classname '^" + instance + "$' 2>/dev/null"));
  std::string id;
  ids >> id;
  return id;
}

std::string window_name(const std::string& window) {
  std::string name = run_output(xdotool + " getwindowname " + window + " 2>/dev/null");
  while (!name.empty() && (name.back() == '\n' || name.back() == '\r')) name.pop_back();
  return name;
}

button_spot find_ok_button(const std::string& window) {
  return find_ok_button_in_tree(
      run_output(xwininfo + " -tree -id " + window + " 2>/dev/null"));
}

bool viewable(const std::string& window) {
  return run_output(xwininfo + " -id " + window + " 2>/dev/null").find("IsViewable") !=
         std::string::npos;
}

bool wait_for_exit(pid_t pid, std::chrono::seconds limit, int& status) {
  const auto end = clock_type::now() + limit;
  while (clock_type::now() < end) {
    if (waitpid(pid, &status, WNOHANG) == pid) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return false;
}

TEST(error_box_on_screen, returns_once_its_ok_button_is_clicked) {
  const char* display = std::getenv("DISPLAY");
  if (!display || !*display) GTEST_SKIP() << "no X display";
  // The tools are part of the test set-up (scripts/install-deps): missing,
  // they fail the test rather than hide it.
  const std::string xmessage = on_path("xmessage");
  xdotool = on_path("xdotool");
  xwininfo = on_path("xwininfo");
  ASSERT_FALSE(xmessage.empty()) << "xmessage is not on the PATH";
  ASSERT_FALSE(xdotool.empty()) << "xdotool is not on the PATH";
  ASSERT_FALSE(xwininfo.empty()) << "xwininfo is not on the PATH";

  // Only xmessage is on the box's PATH, so that it is the program shown.
  const std::string instance = "kestrune-box-" + std::to_string(getpid());
  const fs::path bin = fs::temp_directory_path() / instance;
  fs::create_directories(bin);
  fs::create_symlink(xmessage, bin / "xmessage");

  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    setpgid(0, 0);  // the dialog joins this group, so a failed test can end both
    setenv("PATH", bin.c_str(), 1);
    setenv("RESOURCE_NAME", instance.c_str(), 1);  // xmessage's class instance
    show_error_box("Shader compile failed: data/fx/main.glsl");
    _exit(0);
  }
  setpgid(child, child);

  std::string window;
  for (auto end = clock_type::now() + std::chrono::seconds(20);
       window.empty() && clock_type::now() < end;)
    if ((window = find_window(instance)).empty())
      std::this_thread::sleep_for(std::chrono::milliseconds(100));

  int status = 0;
  bool returned = false;
  if (!window.empty()) {
    EXPECT_EQ(window_name(window), "Error");
    EXPECT_FALSE(waitpid(child, &status, WNOHANG) == child) << "the box must wait for the user";
    // The window can be found before it is mapped, and a click on a box
    // not yet viewable is lost: wait for it, and click again until the box
    // lets show_error_box return.
    bool found_button = false;
    for (auto end = clock_type::now() + std::chrono::seconds(20);
         !returned && clock_type::now() < end;) {
      const button_spot ok = viewable(window) ? find_ok_button(window) : button_spot{};
      if (!ok.found) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        continue;
      }
      found_button = true;
      std::system((xdotool + " mousemove " + std::to_string(ok.x) + " " + std::to_string(ok.y) +
                   " click 1")
                      .c_str());
      returned = wait_for_exit(child, std::chrono::seconds(1), status);
    }
    EXPECT_TRUE(found_button);
  }
  if (!returned) kill(-child, SIGKILL);
  if (!returned) waitpid(child, &status, 0);
  fs::remove_all(bin);
  ASSERT_FALSE(window.empty()) << "no error box appeared";
  ASSERT_TRUE(returned) << "show_error_box did not return after OK was clicked";
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_TRUE(find_window(instance).empty()) << "the box is gone";
}

}  // namespace
