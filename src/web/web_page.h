#pragma once
// The seam between the web player and its page (web_page.js): what the
// page is told, and what it is asked.

#include <string>

// The size the demo is drawn at when its description asks for the screen's:
// the page's viewport in device pixels.
void web_page_viewport(int& width, int& height);
// The demo has ended (ESC, the end of its time line or a fatal error): the
// page says so and offers to play it again.
void web_page_demo_ended();
// The demo's first frame is drawn.
void web_page_first_frame();
// A test's still frame is drawn.
void web_page_still_drawn();
// The web benchmark's figures, as a JSON array of milliseconds.
void web_page_bench_done(const std::string& medians);
// The error box: a modal in the page with the same text. The page shows it
// over the last frame; the demo, as on every platform, goes on or ends as
// the engine decides.
void web_page_error_box(const std::string& message);
