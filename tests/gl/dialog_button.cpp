/*
 * Picks the lowest child window listed in an xwininfo tree and returns its centre on screen,
 * leaving found false when no child qualifies.
 */
#include "gl/dialog_button.h"

#include <regex>
#include <sstream>

button_spot find_ok_button_in_tree(const std::string& xwininfo_tree) {
  const std::regex child(R"(0x[0-9a-f]+ .*\s(\d+)x(\d+)[+-]-?\d+[+-]-?\d+\s+\+(-?\d+)\+(-?\d+))");
  button_spot best;
  int best_top = -1;
  std::istringstream lines(xwininfo_tree);
  std::string line;
  bool first = true;
  while (std::getline(lines, line)) {
    std::smatch m;
    if (!std::regex_search(line, m, child)) continue;
    if (first) {  // the dialog's own frame holds everything
      first = false;
      continue;
    }
    const int w = std::stoi(m[1]), h = std::stoi(m[2]);
    const int x = std::stoi(m[3]), y = std::stoi(m[4]);
    // On equal heights the first line wins; 40x20 at +105+260 gives 125, 270.
    if (y > best_top) {
      best_top = y;
      best = {x + w / 2, y + h / 2, true};
    }
  }
  return best;
}
