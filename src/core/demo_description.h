#pragma once
// The parts of the description reader that fill the engine from the parsed
// "data/demo.json": its "configuration" and its "assets".

#include <json/value.h>

class demo_engine;
class demo_filesystem;

// Applies "configuration" to the engine. False when it is not an object or
// when the effective "nativeScreen" is false without a numeric "width" and
// "height"; the other keys are applied even then.
bool parse_configuration(const Json::Value& description, demo_engine& engine,
                         demo_filesystem& reader);
// Builds the music and texture asset lists from "assets".
bool parse_assets(const Json::Value& description, demo_engine& engine);
bool parse_music_assets(const Json::Value& music, demo_engine& engine);
bool parse_texture_assets(const Json::Value& textures, demo_engine& engine);
