#pragma once
// export-web: the demo of a folder, checked for WebGL 2 and packed, written
// with the web player's runtime into a folder any static web server can
// serve (no special headers: the runtime uses no threads).

#include <ostream>
#include <string>

struct web_export_request {
  std::string demo_folder;  // as given
  std::string out_folder;   // absolute
  std::string program;      // the running program, to find the runtime beside it
};

// Exports the demo of the working folder (the demo's, entered by the
// command). The check's report and what was written go to `out`, a
// failure's reason to `err`. Returns the exit status: 0 written, 1 nothing
// written.
int export_web(const web_export_request& request, std::ostream& out, std::ostream& err);
