/*
 * Carries the player's calls to the page's JavaScript: each plain C++ function hands on to an
 * EM_JS one, whose body runs as script, with strings passed as pointers into the program's memory.
 */
#include "web/web_page.h"

#include <emscripten.h>

// The page defines Module.kestrune (web_page.js); without it, as under a
// test harness that loads the runtime alone, each call says nothing.
EM_JS(void, page_viewport, (int* width, int* height), {
  const ratio = window.devicePixelRatio || 1;
  HEAP32[width >> 2] = Math.max(1, Math.round(window.innerWidth * ratio));
  HEAP32[height >> 2] = Math.max(1, Math.round(window.innerHeight * ratio));
});

EM_JS(void, page_demo_ended, (), {
  if (Module.kestrune && Module.kestrune.ended) Module.kestrune.ended();
});

EM_JS(void, page_first_frame, (), {
  if (Module.kestrune && Module.kestrune.firstFrame) Module.kestrune.firstFrame();
});

EM_JS(void, page_still_drawn, (), {
  if (Module.kestrune && Module.kestrune.stillDrawn) Module.kestrune.stillDrawn();
});

// UTF8ToString makes a JavaScript string during the call, so the page may keep it after the C++
// text is gone.
EM_JS(void, page_bench_done, (const char* medians), {
  if (Module.kestrune && Module.kestrune.benchDone) Module.kestrune.benchDone(UTF8ToString(medians));
});

EM_JS(void, page_error_box, (const char* text), {
  if (Module.kestrune && Module.kestrune.errorBox) Module.kestrune.errorBox(UTF8ToString(text));
});

// The script stores through HEAP32, which counts in 4-byte units, hence `>> 2` on each address. A
// window 800 wide at ratio 1.5 gives 1200; neither size falls below 1.
void web_page_viewport(int& width, int& height) { page_viewport(&width, &height); }

void web_page_demo_ended() { page_demo_ended(); }

void web_page_first_frame() { page_first_frame(); }

void web_page_still_drawn() { page_still_drawn(); }

void web_page_bench_done(const std::string& medians) { page_bench_done(medians.c_str()); }

void web_page_error_box(const std::string& message) { page_error_box(message.c_str()); }
