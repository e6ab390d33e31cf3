/*
 * Starts an Xvfb server and the player as child processes, then drives and watches them through
 * pipes, signals and shell commands such as xdotool, xwininfo and xwd. A test makes a
 * private_display first, hands its name to a player_process, and then waits for output lines,
 * windows or pixels until a steady-clock deadline. Two reader threads per player append to out_
 * and err_ under mutex_, and the methods that search or return that text take the same lock.
 * Output is final once wait_exit has reaped the child, set ended_ and joined the readers; the
 * destructor does the same for a run that was not waited for. The remaining functions decode
 * screenshots, measure captured sound and compare printed text.
 */
#include "e2e/e2e_support.h"
#include "gl/dialog_button.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <algorithm>
#include <regex>
#include <stdexcept>
#include <sstream>

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define E2E_SANITIZED 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
// GCC defines __SANITIZE_ADDRESS__ where Clang answers through __has_feature. Should both tests
// hold, the second definition is identical to the first and therefore allowed.
#define E2E_SANITIZED 1
#endif

namespace e2e {

namespace {

using clock_type = std::chrono::steady_clock;

// The steady clock keeps a wait at its length when the system time is changed. The cast is needed
// because fractional seconds do not convert implicitly to the clock's integer ticks.
clock_type::time_point deadline(double seconds) {
  return clock_type::now() +
         std::chrono::duration_cast<clock_type::duration>(std::chrono::duration<double>(seconds));
}

void sleep_ms(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

// Makes one shell word of any text. Inside single quotes only the quote itself is special, so it
// is closed, escaped and reopened: it's becomes 'it'\''s'.
std::string quoted(const std::string& text) {
  std::string out = "'";
  for (char c : text) {
    if (c == '\'') {
      out += "'\\''";
    } else {
      out += c;
    }
  }
  return out + "'";
}

// Text mode output read back: each CR LF becomes LF.
std::string without_carriage_returns(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    // Drops a CR only when an LF follows, so "a\r\nb\rc" becomes "a\nb\rc" and a lone CR survives.
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
    out += text[i];
  }
  return out;
}

// Looks at every word, not just the first, because the program may be an argument of a launcher:
// "wine build-win/kestrune.exe" counts through its second word. A bare ".exe" does not count, and
// the case must match.
bool names_windows_program(const std::vector<std::string>& command) {
  const std::string suffix = ".exe";
  return std::any_of(command.begin(), command.end(), [&](const std::string& word) {
    return word.size() > suffix.size() &&
           word.compare(word.size() - suffix.size(), suffix.size(), suffix) == 0;
  });
}

// run_on discards standard error, so a window that has gone leaves no "Window id:" line to find.
bool window_exists(const std::string& display, const std::string& id) {
  return run_on(display, "xwininfo -id " + id).find("Window id:") != std::string::npos;
}

}  // namespace

// Never returns an empty list, which player_process relies on when it executes the first word.
// Quotes in the variable have no meaning; a path with a space in it would be split.
std::vector<std::string> player_command() {
  const char* configured = std::getenv("KESTRUNE_E2E_PLAYER");
  if (configured == nullptr || *configured == '\0') return {player_binary().string()};
  std::istringstream words(configured);
  std::vector<std::string> command;
  std::string word;
  while (words >> word) command.push_back(word);
  // A value of nothing but spaces passes the test above yet yields no words.
  if (command.empty()) command.push_back(player_binary().string());
  return command;
}

bool windows_player() { return names_windows_program(player_command()); }

// Does not throw when the server cannot be started: name_ stays empty and ok() returns false, so a
// test has to ask ok() before using the display.
private_display::private_display(int width, int height) : width_(width), height_(height) {
  if (windows_player()) {
    width_ = 1920;
    height_ = 1080;
  }
  int fds[2];
  // Plain pipe(), without close-on-exec, because Xvfb must inherit the write end whose number it
  // gets after -displayfd.
  if (pipe(fds) != 0) return;
  const std::string screen = std::to_string(width_) + "x" + std::to_string(height_) + "x24";
  const std::string fd = std::to_string(fds[1]);
  pid_ = fork();
  if (pid_ == 0) {
    close(fds[0]);
    const int null_fd = open("/dev/null", O_WRONLY);
    dup2(null_fd, STDOUT_FILENO);
    dup2(null_fd, STDERR_FILENO);
    execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", screen.c_str(), "-nolisten",
           "tcp", "-noreset", static_cast<char*>(nullptr));
    // _exit skips the exit handlers and stdio buffers the child copied from the test process,
    // which would otherwise run or be flushed twice.
    _exit(127);
  }
  // With the parent's copy of the write end closed, a server that dies at start gives end of file,
  // and the loop below stops at once instead of using up its 20 seconds.
  close(fds[1]);
  if (pid_ < 0) {
    close(fds[0]);
    return;
  }
  // Xvfb writes its display number once it accepts clients.
  std::string number;
  const auto end = deadline(20);
  while (clock_type::now() < end) {
    pollfd poller{fds[0], POLLIN, 0};
    // Waits in slices of 100 ms so that the deadline is looked at even when nothing arrives.
    if (poll(&poller, 1, 100) <= 0) continue;
    char c = 0;
    // The number is read byte by byte up to its newline: "99\n" gives the name ":99".
    if (read(fds[0], &c, 1) != 1 || c == '\n') break;
    number += c;
  }
  close(fds[0]);
  if (!number.empty()) name_ = ":" + number;
}

private_display::~private_display() {
  // The guard matters: kill with a pid of -1 would signal every process the user may signal.
  // SIGTERM lets the server remove its lock file and socket, and waitpid keeps it from staying a
  // zombie.
  if (pid_ > 0) {
    kill(pid_, SIGTERM);
    int status = 0;
    waitpid(pid_, &status, 0);
  }
}

// When a pipe or the fork fails, no reader is started and pid_ stays at or below zero, which
// running(), send_signal() and the destructor take as no process.
player_process::player_process(const fs::path& work_dir, const std::string& display,
                               const std::vector<std::string>& env,
                               const std::vector<std::string>& args,
                               const std::vector<std::string>& command) {
  int out_pipe[2];
  int err_pipe[2];
  // Close-on-exec keeps the original pipe ends out of the player and out of other programs the
  // test starts, where a stray write end would hold back end of file. The copies dup2 makes below
  // lose the flag and so stay open in the player.
  if (pipe2(out_pipe, O_CLOEXEC) != 0) return;
  if (pipe2(err_pipe, O_CLOEXEC) != 0) {
    close(out_pipe[0]);
    close(out_pipe[1]);
    return;
  }
  // The array is built before the fork and only points into `command` and `args`, which both
  // outlive the exec. execvp does not write through the pointers, hence the const_cast.
  std::vector<char*> arguments;
  for (const std::string& word : command) arguments.push_back(const_cast<char*>(word.c_str()));
  for (const std::string& word : args) arguments.push_back(const_cast<char*>(word.c_str()));
  arguments.push_back(nullptr);
  windows_ = names_windows_program(command);
  pid_ = fork();
  if (pid_ == 0) {
    // A group of its own, so that a hung player and its error box can be
    // ended together.
    setpgid(0, 0);
    // The two codes tell failures apart in exit_status(): 126 for a folder that cannot be entered,
    // 127 for a program that cannot be run.
    if (chdir(work_dir.c_str()) != 0) _exit(126);
    if (display.empty()) {
      unsetenv("DISPLAY");
    } else {
      setenv("DISPLAY", display.c_str(), 1);
    }
    for (const std::string& entry : env) {
      // Split at the first '=', so a value may hold more of them: "A=b=c" sets A to "b=c".
      const auto eq = entry.find('=');
      setenv(entry.substr(0, eq).c_str(), entry.substr(eq + 1).c_str(), 1);
    }
#ifdef E2E_SANITIZED
    // Mesa's software driver keeps a few bytes until exit, and glfwTerminate
    // unloads it first, so LeakSanitizer cannot name the module and the
    // suppression for it cannot apply. Loaded up front, it stays named.
    const char* const software_driver = "/usr/lib/x86_64-linux-gnu/dri/swrast_dri.so";
    if (access(software_driver, R_OK) == 0) setenv("LD_PRELOAD", software_driver, 1);
    // The player is checked against the project's suppressions of leaks in
    // system libraries, whatever the test's own environment says.
    const std::string lsan_options = std::string("suppressions=") + KESTRUNE_SOURCE_DIR +
                                     "/tests/lsan.supp:print_suppressions=0";
    // Set after the `env` entries, so it also overrides an LSAN_OPTIONS given there.
    setenv("LSAN_OPTIONS", lsan_options.c_str(), 1);
#endif
    dup2(out_pipe[1], STDOUT_FILENO);
    dup2(err_pipe[1], STDERR_FILENO);
    execvp(arguments[0], arguments.data());
    _exit(127);
  }
  // The readers see end of file only when no write end is open, so the parent's copies must go.
  close(out_pipe[1]);
  close(err_pipe[1]);
  if (pid_ < 0) {
    close(out_pipe[0]);
    close(err_pipe[0]);
    return;
  }
  // Done in the parent as well as in the child, so that the group exists before any kill(-pid_),
  // whichever of the two runs first.
  setpgid(pid_, pid_);
  // Each reader owns its read end and closes it when it finishes.
  out_reader_ = std::thread([this, fd = out_pipe[0]] { read_pipe(fd, true); });
  err_reader_ = std::thread([this, fd = err_pipe[0]] { read_pipe(fd, false); });
}

player_process::~player_process() {
  // Once reaped, the pid may belong to another process, so exited_ bars the kill. The negative pid
  // reaches the whole group, including an error box the player started.
  if (pid_ > 0 && !exited_) {
    kill(-pid_, SIGKILL);
    int status = 0;
    waitpid(pid_, &status, 0);
  }
  // Must come before the joins: a reader whose pipe is still held open by a helper process leaves
  // its loop only when it sees this flag.
  ended_ = true;
  if (out_reader_.joinable()) out_reader_.join();
  if (err_reader_.joinable()) err_reader_.join();
}

// Runs on a reader thread. The lock is taken just for the append and the notify, never while poll
// or read may block, so callers asking for the text are not held up.
void player_process::read_pipe(int fd, bool is_stdout) {
  char buffer[4096];
  // Programs the player starts may hold the pipe after it ended (Wine's
  // helper processes inherit it and outlive it): once the player has ended,
  // what it wrote is read until the pipe is quiet, not until its last
  // writer is gone.
  for (;;) {
    pollfd ready{fd, POLLIN, 0};
    const int polled = poll(&ready, 1, 100);
    if (polled < 0 && errno == EINTR) continue;
    if (polled < 0) break;
    if (polled == 0) {
      // The player has ended and 100 ms passed without data, which is what counts as quiet here.
      if (ended_) break;
      continue;
    }
    const ssize_t n = read(fd, buffer, sizeof buffer);
    if (n <= 0) break;
    std::lock_guard<std::mutex> lock(mutex_);
    (is_stdout ? out_ : err_).append(buffer, static_cast<std::size_t>(n));
    changed_.notify_all();
  }
  close(fd);
}

bool player_process::wait_for_line(const std::string& text, double timeout_seconds) {
  return wait_in(out_, text, timeout_seconds);
}

bool player_process::wait_for_error_line(const std::string& text, double timeout_seconds) {
  return wait_in(err_, text, timeout_seconds);
}

// `stream` is a reference to out_ or err_, and the condition reads it with mutex_ held. The text
// is searched from its start on each wake-up, so a line printed before the call is found at once,
// and an unfinished last line can match too. The player's end does not cut the wait short; text
// that never comes costs the full timeout.
bool player_process::wait_in(const std::string& stream, const std::string& text,
                             double timeout_seconds) {
  std::unique_lock<std::mutex> lock(mutex_);
  return changed_.wait_until(lock, deadline(timeout_seconds), [&] {
    std::istringstream lines(stream);
    std::string line;
    while (std::getline(lines, line)) {
      if (line.find(text) != std::string::npos) return true;
    }
    return false;
  });
}

void player_process::send_signal(int signal) {
  if (pid_ > 0 && !exited_) kill(pid_, signal);
}

// Reaps the child as a side effect. waitpid hands out the status only once, so the result is kept
// in exited_ and exit_status_ and later calls answer from there.
bool player_process::running() {
  if (pid_ <= 0 || exited_) return false;
  int status = 0;
  // With WNOHANG the call returns 0 while the child still runs.
  if (waitpid(pid_, &status, WNOHANG) != pid_) return true;
  exited_ = true;
  exit_status_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return false;
}

bool player_process::wait_exit(double timeout_seconds) {
  const auto end = deadline(timeout_seconds);
  while (running() && clock_type::now() < end) sleep_ms(20);
  // One more look after the loop, so a player that ended during the last 20 ms sleep is not
  // reported as timed out.
  const bool ended = !running();
  if (!ended) {
    // Ends helpers and error boxes of the group too. exit_status_ keeps its -1.
    kill(-pid_, SIGKILL);
    int status = 0;
    waitpid(pid_, &status, 0);
    exited_ = true;
  }
  ended_ = true;
  if (out_reader_.joinable()) out_reader_.join();
  if (err_reader_.joinable()) err_reader_.join();
  return ended;
}

std::vector<std::string> player_process::lines() {
  std::istringstream text(stdout_text());
  std::vector<std::string> result;
  std::string line;
  while (std::getline(text, line)) result.push_back(line);
  return result;
}

std::string player_process::stdout_text() {
  std::lock_guard<std::mutex> lock(mutex_);
  // The caller gets a copy made under the lock, because a reader may be appending at that moment.
  return windows_ ? without_carriage_returns(out_) : out_;
}

std::string player_process::stderr_text() {
  std::lock_guard<std::mutex> lock(mutex_);
  return windows_ ? without_carriage_returns(err_) : err_;
}

std::string player_process::raw_stdout() {
  std::lock_guard<std::mutex> lock(mutex_);
  return out_;
}

// The exit status is dropped and a failed popen gives an empty string, so callers judge a command
// by what it printed.
std::string run(const std::string& command) {
  std::string out;
  if (FILE* pipe = popen(command.c_str(), "r")) {
    char buffer[4096];
    std::size_t n = 0;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
    pclose(pipe);
  }
  return out;
}

std::string run_on(const std::string& display, const std::string& command) {
  // The assignment in front applies to the first program of the line; in a pipeline the later ones
  // would not get this DISPLAY.
  return run("DISPLAY=" + display + " " + command + " 2>/dev/null");
}

std::string find_window(const std::string& display, const std::string& name) {
  // The name is a regular expression such as ^Error$, so it is quoted against the shell. xdotool
  // prints one id per line and the first is taken; with no match, id stays empty.
  std::istringstream ids(run_on(display, "xdotool search --name " + quoted(name)));
  std::string id;
  ids >> id;
  return id;
}

std::string wait_for_window(const std::string& display, const std::string& name,
                            double timeout_seconds) {
  const auto end = deadline(timeout_seconds);
  for (;;) {
    std::string id = find_window(display, name);
    // The search comes before the time check, so even a timeout of 0 looks once.
    if (!id.empty() || clock_type::now() >= end) return id;
    sleep_ms(100);
  }
}

std::string window_name(const std::string& display, const std::string& id) {
  std::string name = run_on(display, "xdotool getwindowname " + id);
  while (!name.empty() && (name.back() == '\n' || name.back() == '\r')) name.pop_back();
  return name;
}

rect window_geometry(const std::string& display, const std::string& id) {
  const std::string info = run_on(display, "xwininfo -id " + id);
  rect r;
  // Reads the number after a label: "Width: 640" gives 640. The sign is allowed because a window
  // may begin left of or above the screen. A missing label gives -1, so a window that has gone has
  // -1 in all four fields.
  const auto field = [&](const char* label) {
    const std::regex pattern(std::string(label) + R"(:\s+(-?\d+))");
    std::smatch match;
    return std::regex_search(info, match, pattern) ? std::stoi(match[1]) : -1;
  };
  r.x = field("Absolute upper-left X");
  r.y = field("Absolute upper-left Y");
  r.width = field("Width");
  r.height = field("Height");
  return r;
}

rgb screenshot::at(int x, int y) const {
  // Outside the picture each channel is -1. That covers every point of the empty screenshot that a
  // failed take_screenshot returns.
  if (x < 0 || y < 0 || x >= width || y >= height) return {-1, -1, -1};
  // Three bytes per pixel, row after row: in a picture 640 wide, (2, 1) starts at (640 + 2) * 3 =
  // 1926.
  const std::size_t i = (static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                         static_cast<std::size_t>(x)) * 3;
  return {pixels[i], pixels[i + 1], pixels[i + 2]};
}

namespace {

std::uint32_t big_endian_at(const std::string& bytes, std::size_t offset) {
  std::uint32_t value = 0;
  for (std::size_t i = 0; i < 4; ++i) {
    // Without the cast to an unsigned byte, a char of 0x80 or more could be negative and its sign
    // bits would overwrite the bytes already gathered.
    value = (value << 8) | static_cast<std::uint8_t>(bytes[offset + i]);
  }
  return value;
}

int lowest_bit(std::uint32_t mask) {
  int shift = 0;
  // The test for zero ends the loop for an empty mask, which gives 0. A mask of 0xff00 gives 8.
  while (mask != 0 && (mask & 1u) == 0) {
    mask >>= 1;
    ++shift;
  }
  return shift;
}

// An XWD dump of a TrueColor screen of 24 or 32 bits per pixel (Xvfb at
// depth 24 gives either) as 8-bit RGB; false for any other layout.
bool decode_xwd(const std::string& bytes, screenshot& shot) {
  const std::size_t header_fields = 25;
  // The fields read below go up to index 19, so these 100 bytes must be there before the first is
  // decoded.
  if (bytes.size() < header_fields * 4) return false;
  const auto field = [&](std::size_t index) { return big_endian_at(bytes, index * 4); };
  const std::uint32_t header_size = field(0), width = field(4), height = field(5);
  const std::uint32_t lsb_first = field(7) == 0, bits_per_pixel = field(11);
  const std::uint32_t bytes_per_line = field(12), colours = field(19);
  const std::uint32_t masks[3] = {field(14), field(15), field(16)};
  // The pixels follow the header, whose own size field counts the window name after it, and a
  // colour table of 12 bytes per entry.
  const std::size_t data = static_cast<std::size_t>(header_size) + colours * 12u;
  const std::uint32_t pixel_bytes = bits_per_pixel / 8;
  // Checked before `shot` is touched, so a refused dump leaves it as it was.
  if ((bits_per_pixel != 24 && bits_per_pixel != 32) || bytes.size() < data + static_cast<std::size_t>(bytes_per_line) * height) {
    return false;
  }
  shot.width = static_cast<int>(width);
  shot.height = static_cast<int>(height);
  shot.pixels.resize(static_cast<std::size_t>(width) * height * 3);
  for (std::uint32_t y = 0; y < height; ++y) {
    for (std::uint32_t x = 0; x < width; ++x) {
      // Rows lie bytes_per_line apart, which may include padding and so need not equal width times
      // pixel_bytes.
      const std::size_t at = data + static_cast<std::size_t>(y) * bytes_per_line + x * pixel_bytes;
      std::uint32_t pixel = 0;
      for (std::size_t i = 0; i < pixel_bytes; ++i) {
        const std::uint32_t byte = static_cast<std::uint8_t>(bytes[at + i]);
        // The bytes 33 22 11 00 make 0x00112233 with the least significant byte first, and
        // 0x33221100 otherwise.
        pixel |= lsb_first ? byte << (8 * i) : byte << (8 * (pixel_bytes - 1 - i));
      }
      const std::size_t out = (static_cast<std::size_t>(y) * width + x) * 3;
      for (std::size_t c = 0; c < 3; ++c) {
        // The mask picks the channel and the shift moves it down: 0x112233 with mask 0xff00 leaves
        // 0x2200, then 0x22.
        shot.pixels[out + c] = static_cast<std::uint8_t>((pixel & masks[c]) >> lowest_bit(masks[c]));
      }
    }
  }
  return true;
}

}  // namespace

// xwd reads the screen in one request, quickly even while the player keeps
// the server busy; its dump is read here directly, which keeps a screenshot
// of a 1920x1080 screen well under the length of a short scene.
screenshot take_screenshot(const private_display& display) {
  screenshot shot;
  // A failed xwd prints nothing, which decode_xwd refuses as too short. A picture of another size
  // than the display's is refused as well, so a non-empty result covers exactly the screen asked
  // for.
  if (!decode_xwd(run("xwd -display " + display.name() + " -root -silent 2>/dev/null"), shot) ||
      shot.width != display.width() || shot.height != display.height()) {
    return {};
  }
  return shot;
}

// The limit is inclusive and holds per channel: with a tolerance of 24, 231 is near 255 and 230 is
// not.
bool near(rgb colour, rgb expected, int tolerance) {
  return std::abs(colour.r - expected.r) <= tolerance &&
         std::abs(colour.g - expected.g) <= tolerance &&
         std::abs(colour.b - expected.b) <= tolerance;
}

rgb wait_for_colour(const private_display& display, int x, int y, rgb expected,
                    double timeout_seconds) {
  const auto end = deadline(timeout_seconds);
  for (;;) {
    const rgb seen = take_screenshot(display).at(x, y);
    // Returns the colour seen even when time is up; the caller has to compare it again to learn
    // whether it matched.
    if (near(seen, expected) || clock_type::now() >= end) return seen;
    sleep_ms(100);
  }
}

void press_key(const std::string& display, const std::string& id, const std::string& key) {
  const rect r = window_geometry(display, id);
  // The middle of the window: at x 100 with a width of 640 the pointer goes to 420.
  run_on(display, "xdotool mousemove " + std::to_string(r.x + r.width / 2) + " " +
                      std::to_string(r.y + r.height / 2));
  // Wine's windows take the focus a moment after it is asked for.
  run_on(display, windows_player() ? "timeout 5 xdotool windowfocus --sync " + id
                                   : "xdotool windowfocus " + id);
  // Without a window argument xdotool sends the key to whatever has the focus, so the focus must
  // be set first.
  run_on(display, "xdotool key " + key);
}

namespace {

// False both for a box not mapped yet and for one that has gone; click_ok tells the two apart by
// whether it has clicked.
bool viewable(const std::string& display, const std::string& id) {
  return run_on(display, "xwininfo -id " + id + " 2>/dev/null").find("IsViewable") !=
         std::string::npos;
}

}  // namespace

// The box can be found before it is mapped, and a click on a box not yet
// viewable is lost: wait until it is, then click until it goes away.
bool click_boxes_until_exit(player_process& player, const private_display& display, double seconds) {
  const auto end = deadline(seconds);
  while (player.running() && clock_type::now() < end) {
    // The anchors keep out windows whose title merely contains the word. Waiting at most a second
    // lets the loop notice soon that the player has ended without a box.
    const std::string box = wait_for_window(display.name(), "^Error$", 1);
    if (!box.empty()) click_ok(display.name(), box);
  }
  // Gives the player five more seconds, then kills it. Either way it is reaped and its output
  // complete.
  return player.wait_exit(5);
}

bool click_ok(const std::string& display, const std::string& id) {
  if (windows_player()) {
    for (int attempt = 0; attempt < 20; ++attempt) {
      run_on(display, "timeout 5 xdotool windowfocus --sync " + id);
      run_on(display, "xdotool key Return");
      sleep_ms(300);
      if (!window_exists(display, id)) return true;
    }
    return false;
  }
  bool clicked = false;
  const auto end = deadline(20);
  while (clock_type::now() < end) {
    if (!viewable(display, id)) {
      // Not viewable after a click means the box closed; before one it is still on its way.
      if (clicked) return true;
      sleep_ms(100);
      continue;
    }
    const button_spot ok = find_ok_button_in_tree(run_on(display, "xwininfo -tree -id " + id));
    if (!ok.found) {
      sleep_ms(100);
      continue;
    }
    run_on(display, "xdotool mousemove " + std::to_string(ok.x) + " " + std::to_string(ok.y) +
                        " click 1");
    clicked = true;
    // Gives the box up to a second to close before the outer loop looks again and clicks once
    // more.
    for (int i = 0; i < 10 && viewable(display, id); ++i) sleep_ms(100);
  }
  return false;
}

temp_folder::temp_folder(const std::string& label) {
  static int counter = 0;
  // The process id separates tests running side by side, the counter separates folders within one
  // process: label "a" in process 123 gives kestrune-e2e-a-123-0, then -1. A folder left by an
  // earlier process with the same id is emptied first.
  path_ = fs::temp_directory_path() /
          ("kestrune-e2e-" + label + "-" + std::to_string(getpid()) + "-" + std::to_string(counter++));
  fs::remove_all(path_);
  fs::create_directories(path_);
}

temp_folder::~temp_folder() {
  std::error_code ignored;
  // The overload with an error code is used because a destructor must not throw.
  fs::remove_all(path_, ignored);
}

void temp_folder::write(const std::string& name, const std::string& text) const {
  // `name` may hold folders: "data/geo.vs" makes data first.
  fs::create_directories((path_ / name).parent_path());
  std::ofstream(path_ / name, std::ios::binary) << text;
}

std::vector<std::uint8_t> bytes_of(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::string without_times(const std::string& output) {
  return std::regex_replace(output, std::regex(" at time: [^\n]*"), " at time: *");
}

std::vector<float> captured_samples(const fs::path& capture, std::size_t first_byte) {
  const std::vector<std::uint8_t> bytes = bytes_of(capture);
  if (first_byte >= bytes.size()) return {};
  // Rounds down: 10 bytes from offset 0 give two floats and the last two bytes are dropped. The
  // check above keeps the unsigned subtraction from wrapping.
  std::vector<float> samples((bytes.size() - first_byte) / sizeof(float));
  std::memcpy(samples.data(), bytes.data() + first_byte, samples.size() * sizeof(float));
  return samples;
}

bool has_sound(const std::vector<float>& samples) {
  return std::any_of(samples.begin(), samples.end(),
                     [](float sample) { return sample > 0.1f || sample < -0.1f; });
}

double zero_crossing_frequency(const std::vector<float>& samples, std::size_t first,
                               std::size_t count, int rate) {
  int crossings = 0;
  for (std::size_t i = first + 1; i < first + count && i < samples.size(); ++i) {
    // Zero counts as positive, so a sample of exactly 0 between a negative and a positive one adds
    // one crossing, not two.
    if ((samples[i - 1] < 0.0f) != (samples[i] < 0.0f)) ++crossings;
  }
  // A sine crosses zero twice per period: 88 crossings in 4410 samples at 44100 a second are 44
  // periods in 0.1 s, or 440 Hz. The time comes from `count`, so the range must lie within the
  // samples.
  return crossings / 2.0 / (static_cast<double>(count) / rate);
}

fs::path player_binary() { return fs::path(KESTRUNE_BINARY_DIR) / "kestrune"; }

namespace {

std::vector<std::string> split_lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) lines.push_back(line);
  // getline treats "a" and "a\n" alike; the extra entry makes a missing final newline show up as a
  // difference.
  if (!text.empty() && text.back() != '\n') lines.push_back("<no line end>");
  return lines;
}

bool activation_matches(const std::string& actual, const std::string& expected) {
  const std::string wildcard = " at time: *";
  if (expected.size() < wildcard.size() ||
      expected.compare(expected.size() - wildcard.size(), wildcard.size(), wildcard) != 0) {
    return actual == expected;
  }
  // Only the "*" is cut, so the fixed text up to and including "at time: " must match exactly.
  const std::string prefix = expected.substr(0, expected.size() - 1);
  if (actual.compare(0, prefix.size(), prefix) != 0) return false;
  const std::regex start_pattern(R"(; start=([^;]+);)");
  std::smatch start;
  if (!std::regex_search(prefix, start, start_pattern)) return false;
  try {
    std::size_t used = 0;
    const std::string time_text = actual.substr(prefix.size());
    const double time = std::stod(time_text, &used);
    // stod stops at the first character it cannot use, so the whole rest must have been consumed:
    // with start=2.5, "2.53" matches, while "2.4" and "2.53x" do not.
    return used == time_text.size() && time >= std::stod(start[1]);
  } catch (const std::exception&) {
    // stod throws for text that is no number or is out of range; that is a mismatch, not a failure
    // of the test program.
    return false;
  }
}

}  // namespace

std::string compare_output(const std::string& actual, const std::string& expected) {
  const std::vector<std::string> got = split_lines(actual);
  const std::vector<std::string> want = split_lines(expected);
  // Runs to the longer of the two, so missing and surplus lines are both reported.
  for (std::size_t i = 0; i < std::max(got.size(), want.size()); ++i) {
    const std::string g = i < got.size() ? got[i] : "<missing>";
    const std::string w = i < want.size() ? want[i] : "<nothing more>";
    // The index checks come first, so a placeholder is never compared as if it were printed text.
    if (i >= got.size() || i >= want.size() || !activation_matches(g, w)) {
      return "line " + std::to_string(i + 1) + ": got [" + g + "] expected [" + w +
             "]\nwhole output:\n" + actual;
    }
  }
  return "";
}

bool sanitized_player() {
#ifdef E2E_SANITIZED
  // The macro describes how this test program was built, which says nothing about a player named
  // in the environment.
  const char* const foreign = std::getenv("KESTRUNE_E2E_PLAYER");
  return foreign == nullptr || *foreign == '\0';
#else
  return false;
#endif
}

}  // namespace e2e
