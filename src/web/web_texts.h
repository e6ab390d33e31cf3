#pragma once
// What the web player itself says, besides the engine's own lines.

namespace web_texts {
// The folder of the page's in-memory file system that holds demo.dat.
constexpr const char* demo_folder = "/demo";
constexpr const char* no_demo_folder = "the page gave no demo: /demo is missing";
}  // namespace web_texts
