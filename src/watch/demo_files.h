#pragma once
// Which files a demo, its description and each of its flow items read: the
// names as the demo reads them, with the files their "#include " lines pull
// in. Missing files count too: restoring one is a change.

#include <set>
#include <string>

class demo_engine;
class flow_item;

using file_set = std::set<std::string>;

// The description and what it pulls in: its includes and the demo's own
// onLoad and onStart script files.
file_set description_files(const demo_engine& engine);
// An item's shaders, script files and texture images.
file_set item_files(const flow_item& item, const demo_engine& engine);
// Everything above for every item of the flow, the music and the sync
// tracks' files.
file_set demo_files(const demo_engine& engine);

bool shares_a_file(const file_set& files, const file_set& changed);
