/*
 * Swaps std::cout's buffer for a discarding one and restores it on destruction.
 */
#include "check/quiet_output.h"

#include <iostream>

quiet_output::quiet_output() : saved(std::cout.rdbuf(&nowhere)) {}

quiet_output::~quiet_output() { std::cout.rdbuf(saved); }
