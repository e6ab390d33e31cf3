#pragma once
// Demo times on the status lines: seconds with two decimals, "12.34".

#include <string>

std::string time_text(double seconds);
