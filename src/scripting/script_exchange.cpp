// All mutable process-wide script state lives here; any other mutable global
// in the scripting module is a bug.
#include "scripting/script_exchange.h"
#include "scripting/script_heap.h"

double script_time = 0.0;
std::vector<float> script_vertices;
std::vector<std::uint32_t> script_elements;
bool script_geometry_changed = false;
std::vector<std::string> sync_track_names;
std::vector<std::string> sync_uniform_names;
std::vector<float> sync_track_values;

duk_context* script_heap = nullptr;
bool script_cache_enabled = true;
script_watchdog_data script_watchdog_state;
script_memory_data script_memory_state;
script_failure script_last_failure;
