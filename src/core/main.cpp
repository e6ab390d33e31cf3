// The player: banner, the three phases of the demo engine, end marker.
// Arguments are ignored and the exit status is always 0.

#include <iostream>

#include "core/core_texts.h"
#include "core/demo_engine.h"

int main() {
  {
    demo_engine engine;
    std::cout << core_texts::banner << std::endl;
    if (engine.init()) {
      engine.run();
      engine.shutdown();
    }
    std::cout << core_texts::end_of_demo << std::endl;
  }
  return 0;
}
