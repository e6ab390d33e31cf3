// LeakSanitizer, with the settings every sanitized test program runs with,
// reports the leaks of our own code and only those: the GL driver's own
// blocks are suppressed whatever the machine, and a leak of ours is
// reported whether it was made in our call or in a callback under a
// library's frames.

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <string>

namespace {

struct probe_run {
  std::string output;
  int status = -1;
};

probe_run run_probe() {
  probe_run run;
  FILE* const pipe = popen("'" KESTRUNE_LEAK_PROBE "' 2>&1", "r");
  if (pipe == nullptr) return run;
  std::array<char, 4096> buffer{};
  std::size_t got = 0;
  while ((got = std::fread(buffer.data(), 1, buffer.size(), pipe)) > 0) run.output.append(buffer.data(), got);
  const int status = pclose(pipe);
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}

TEST(leak_report, names_every_leak_of_ours_and_no_leak_of_the_gl_driver) {
  const probe_run run = run_probe();
  ASSERT_NE(run.status, 2) << run.output;  // no display or no context: nothing was probed
  EXPECT_NE(run.status, 0) << run.output;
  for (const char* reported : {"Direct leak of 24 byte(s) in 1 object(s)", "in (anonymous namespace)::leaked_by_our_code()",
                               "Direct leak of 40 byte(s) in 1 object(s)",
                               "in (anonymous namespace)::leaked_in_a_glfw_callback(int, char const*)"}) {
    EXPECT_NE(run.output.find(reported), std::string::npos) << reported << "\n" << run.output;
  }
  // Ours and nothing else: the driver's blocks are suppressed by its name.
  EXPECT_NE(run.output.find("SUMMARY: AddressSanitizer: 64 byte(s) leaked in 2 allocation(s)."), std::string::npos)
      << run.output;
  EXPECT_EQ(run.output.find("<unknown module>"), std::string::npos) << run.output;
}

}  // namespace
