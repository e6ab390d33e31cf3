#pragma once
// Which capture process tagged a partial output, and whether it still runs:
// one source file per platform defines these.

#include <cstdint>

std::int64_t current_process_id();
// True only when no process `pid` exists any more. A process that exists
// but belongs to another user counts as running.
bool process_has_ended(std::int64_t pid);
