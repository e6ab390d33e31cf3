#pragma once
// Running the real player end to end: a private X display per test (so that
// tests running side by side never see each other's windows), the player as
// a child process with its standard output read line by line, screenshots,
// and the X tools a user's hands stand in for (ESC, clicking OK).

#include <sys/types.h>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace e2e {

namespace fs = std::filesystem;

// The player under test: build/kestrune, or the command line in
// KESTRUNE_E2E_PLAYER (words split at spaces), e.g. "wine build-win/kestrune.exe".
std::vector<std::string> player_command();
// The player under test is this build's, with AddressSanitizer: it reserves
// terabytes of address space, so an address space limit stops it at once.
bool sanitized_player();
// True when that command runs a Windows program (its last word ends in .exe):
// its output lines end in CR LF and its windows are Wine's.
bool windows_player();

// An Xvfb of our own on a free display number, stopped by its PID. For a
// Windows player the screen is 1920x1080 whatever is asked, so that a
// window with the frame Windows adds around it (Wine keeps room for one even
// without a window manager) fits with its whole client area.
class private_display {
public:
  private_display(int width, int height);
  ~private_display();
  private_display(const private_display&) = delete;
  private_display& operator=(const private_display&) = delete;

  bool ok() const { return !name_.empty(); }
  const std::string& name() const { return name_; }  // ":N"
  int width() const { return width_; }
  int height() const { return height_; }

private:
  pid_t pid_ = -1;
  std::string name_;
  int width_;
  int height_;
};

// One run of `command` (the player by default) in `work_dir`, with `args`
// after it. `env` entries ("NAME=value") are added to the test's own
// environment; DISPLAY is set to `display`, or removed when it is empty.
class player_process {
public:
  player_process(const fs::path& work_dir, const std::string& display,
                 const std::vector<std::string>& env, const std::vector<std::string>& args = {},
                 const std::vector<std::string>& command = player_command());
  ~player_process();
  player_process(const player_process&) = delete;
  player_process& operator=(const player_process&) = delete;

  // Waits until a line of standard output contains `text`.
  bool wait_for_line(const std::string& text, double timeout_seconds);
  // The same for standard error.
  bool wait_for_error_line(const std::string& text, double timeout_seconds);
  // Waits for the process to end; false (and the process killed) on timeout.
  bool wait_exit(double timeout_seconds);
  bool running();
  // Sends `signal` to the player alone, as `kill` would.
  void send_signal(int signal);
  int exit_status() const { return exit_status_; }  // -1 unless it exited normally

  // Standard output and error with each CR LF read as LF (the Windows
  // player writes text mode files); raw_stdout keeps the bytes as they came.
  std::vector<std::string> lines();
  std::string stdout_text();
  std::string stderr_text();
  std::string raw_stdout();

private:
  void read_pipe(int fd, bool is_stdout);
  bool wait_in(const std::string& stream, const std::string& text, double timeout_seconds);

  pid_t pid_ = -1;
  bool windows_ = false;
  bool exited_ = false;
  // Set once the player is gone, for the pipe readers.
  std::atomic<bool> ended_{false};
  int exit_status_ = -1;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::string out_;
  std::string err_;
  std::thread out_reader_;
  std::thread err_reader_;
};

// Runs a shell command line and returns its standard output.
std::string run(const std::string& command);
// `command` run with DISPLAY set to `display`.
std::string run_on(const std::string& display, const std::string& command);

struct rect {
  int x = 0, y = 0, width = 0, height = 0;
};
struct rgb {
  int r = 0, g = 0, b = 0;
};

// The id of the first window whose name matches the regular expression
// `name` (as xdotool understands it); empty when there is none by then.
std::string wait_for_window(const std::string& display, const std::string& name,
                            double timeout_seconds);
std::string find_window(const std::string& display, const std::string& name);
std::string window_name(const std::string& display, const std::string& id);
rect window_geometry(const std::string& display, const std::string& id);

// The whole screen, 8-bit RGB, rows from the top.
struct screenshot {
  int width = 0, height = 0;
  std::vector<std::uint8_t> pixels;
  rgb at(int x, int y) const;
};
screenshot take_screenshot(const private_display& display);
bool near(rgb colour, rgb expected, int tolerance = 24);
// Takes screenshots until the pixel at (x, y) is near `expected` or the time
// is up (a busy machine may be a few frames late); returns the last colour.
rgb wait_for_colour(const private_display& display, int x, int y, rgb expected,
                    double timeout_seconds);

// Presses and releases a key (xdotool name) with the pointer over window `id`.
void press_key(const std::string& display, const std::string& id, const std::string& key);
// Clicks the OK button of the error box `id` as a user would, once it is
// viewable, and again until the box goes away; false when it is still there
// after 20 seconds. Wine's message box has no X window per button: there
// Return is pressed on the focused box until it is gone.
bool click_ok(const std::string& display, const std::string& id);
// Dismisses every error box as a user would until `player` ends, for at
// most `seconds`; false when it is still running then.
bool click_boxes_until_exit(player_process& player, const private_display& display, double seconds);

// A new empty folder under the system's temporary folder, removed with the
// object.
class temp_folder {
public:
  explicit temp_folder(const std::string& label);
  ~temp_folder();
  const fs::path& path() const { return path_; }
  void write(const std::string& name, const std::string& text) const;

private:
  fs::path path_;
};

fs::path player_binary();

// The whole file as bytes.
std::vector<std::uint8_t> bytes_of(const fs::path& file);
// Standard output with every activation time replaced by "*", since the
// times differ between runs.
std::string without_times(const std::string& output);

// The 32-bit float samples that SDL's disk driver wrote to `capture`, from
// byte `first_byte` on.
std::vector<float> captured_samples(const fs::path& capture, std::size_t first_byte = 0);
// True when some sample is louder than 0.1.
bool has_sound(const std::vector<float>& samples);
// The frequency of a sine in samples [first, first + count) at `rate`, by
// its zero crossings.
double zero_crossing_frequency(const std::vector<float>& samples, std::size_t first,
                               std::size_t count, int rate);

// Compares standard output with the expected text line by line. An
// expected line that ends in " at time: *" matches any activation time that
// is a number not before the line's own start time. Returns a description
// of the first difference, or an empty string.
std::string compare_output(const std::string& actual, const std::string& expected);

}  // namespace e2e
