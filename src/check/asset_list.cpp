/*
 * Steps from root through "assets" to the named list; the result is empty when either is missing
 * or the list is no array. The pointers aim into root, which must outlive them unchanged.
 */
#include "check/asset_list.h"

#include "check/description_source.h"

std::vector<const Json::Value*> asset_elements(const Json::Value& root, const char* list_key) {
  std::vector<const Json::Value*> elements;
  const Json::Value* assets = description_source::member(root, "assets");
  const Json::Value* list = assets != nullptr ? description_source::member(*assets, list_key) : nullptr;
  if (list == nullptr || !list->isArray()) return elements;
  for (const Json::Value& element : *list) {
    const Json::Value* ref = description_source::member(element, "ref");
    const Json::Value* path = description_source::member(element, "path");
    if (ref != nullptr && ref->isString() && path != nullptr && path->isString())
      elements.push_back(&element);
  }
  return elements;
}
