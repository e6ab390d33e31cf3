// Defaults that every test program runs with. They are compiled in rather
// than handed over by CTest, because tests are listed at test time and a
// list of environment entries does not survive that listing intact.

#include <cstdlib>

// The sanitizers read these when the program starts, before any test code.
// Without __tls_get_addr's interception: the GL driver's threads keep
// dynamic TLS whose bounds the sanitizer misreads once the driver's
// libraries stay loaded (below), and its leak check then crashes in its
// tracer. What only the driver's TLS points to is the driver's, which its
// suppression covers anyway.
extern "C" const char* __asan_default_options() {
  return "detect_leaks=1:abort_on_error=0:intercept_tls_get_addr=0";
}

extern "C" const char* __lsan_default_options() {
  return "suppressions=" KESTRUNE_SOURCE_DIR "/tests/lsan.supp:print_suppressions=0";
}

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define KESTRUNE_TEST_SANITIZED 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define KESTRUNE_TEST_SANITIZED 1
#endif

#ifdef KESTRUNE_TEST_SANITIZED
// LeakSanitizer looks for leaks at exit, when a library the program has
// unloaded is gone: the frames of a leak inside it name no module, and no
// suppression can match them. glfwTerminate unloads the GL driver, whose
// few bytes kept until exit depend on the machine (Mesa's software driver
// keeps one more block on a machine with many cores). Every library a
// sanitized test program loads therefore stays loaded until exit, so that
// the driver's leaks keep their module's name and its suppression, while
// the unwinding stays as short as ever: a leak of ours made under a
// library's call (a GLFW callback) is still reported.
extern "C" int dlclose(void*) { return 0; }
#endif

namespace {

// No test may reach for a real sound device unless it names a driver itself.
const bool quiet_audio = [] { return setenv("SDL_AUDIODRIVER", "dummy", 0) == 0; }();

}  // namespace
