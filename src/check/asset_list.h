#pragma once
// The description's asset elements that became the engine's assets, in the
// same order: the objects of "assets"."music" or "assets"."textures" with a
// string "ref" and "path".

#include <vector>

#include <json/value.h>

std::vector<const Json::Value*> asset_elements(const Json::Value& root, const char* list_key);
