// Defaults that every test program runs with. They are compiled in rather
// than handed over by CTest, because tests are listed at test time and a
// list of environment entries does not survive that listing intact.

#include <cstdlib>

// The sanitizers read these when the program starts, before any test code.
extern "C" const char* __asan_default_options() { return "detect_leaks=1:abort_on_error=0"; }

extern "C" const char* __lsan_default_options() {
  return "suppressions=" KESTRUNE_SOURCE_DIR "/tests/lsan.supp:print_suppressions=0";
}

namespace {

// No test may reach for a real sound device unless it names a driver itself.
const bool quiet_audio = [] { return setenv("SDL_AUDIODRIVER", "dummy", 0) == 0; }();

}  // namespace
