/*
 * Supplies damaged demo descriptions for robustness tests. A complete description serves as the
 * starting point; one function changes its parsed JSON tree, which stays well-formed when written
 * out again, and the other changes its raw bytes, which may break the syntax. All choices are
 * drawn from the caller's generator, so a fixed seed number repeats the same mutations. Adding,
 * removing or reordering a draw changes every mutation after it.
 */
#include "unit/description_mutations.h"

#include <string>
#include <vector>

namespace description_mutations {

// Uses the three effect kinds, triggers and script files, so that a change can land in each of
// these areas. It has to be valid as it stands, since the tests first check it unchanged.
const char* const seed = R"({
  "configuration": { "nativeScreen": false, "windowed": true, "width": 640, "height": 360,
                     "preLoadAll": false, "defaultMusic": "m", "onLoad": "var a = 1;",
                     "onLoadSrc": "data/load.js", "onStart": "print('s');", "onStartSrc": "data/load.js" },
  "assets": { "music": [ { "ref": "m", "path": "data/m.mp3" } ],
              "textures": [ { "ref": "t", "path": "data/t.png" }, { "ref": "u", "path": "data/u.png" } ] },
  "flow": [
    { "start": 0, "end": 2.5, "effect": "single_shader", "effectName": "one", "src": "data/a.fs",
      "filtering": true, "textures": [ { "ref": "t" }, { "ref": "u" } ],
      "triggers": { "onLoad": "var b;", "beforeRender": "var c;", "afterRenderSrc": "data/load.js" } },
    { "start": 1, "end": 4, "effect": "geometry", "effectName": "two", "vs_src": "data/g.vs",
      "fs_src": "data/g.fs", "filtering": false,
      "vertices": [ { "xyz": [0, 0, 0], "rgb": [1, 0, 0], "uv": [0, 0] },
                    { "xyz": [1, 0, 0], "rgb": [0, 1, 0], "uv": [1, 0] },
                    { "xyz": [0, 1, 0], "rgb": [0, 0, 1], "uv": [0, 1] } ],
      "elements": [0, 1, 2], "triggers": { "onStartSrc": "data/load.js" } },
    { "start": 2, "end": 6, "effect": "layers", "effectName": "three", "final_vs": "data/base3.vs",
      "final_fs": "data/f.fs", "filtering": true, "textures": [ { "ref": "t" } ],
      "layers": [ { "vs_src": "data/g.vs", "fs_src": "data/g.fs",
                    "vertices": [ { "xyz": [0, 0, 0], "rgb": [1, 1, 1], "uv": [0, 0] } ],
                    "elements": [0, 0, 0] } ],
      "triggers": { "onLoad": "var d;" } }
  ]
})";

namespace {

// A replacement value of every JSON type, including awkward numbers.
Json::Value odd_value(std::mt19937& random) {
  switch (random() % 12) {
    case 0: return Json::Value();
    case 1: return Json::Value(true);
    case 2: return Json::Value(-1);
    case 3: return Json::Value(1e300);
    case 4: return Json::Value(-1e300);
    // The largest unsigned and, below, the smallest signed 64-bit value. The latter is written as
    // a subtraction because 9223372036854775808 does not fit a signed literal.
    case 5: return Json::Value(static_cast<Json::UInt64>(18446744073709551615ull));
    case 6: return Json::Value(static_cast<Json::Int64>(-9223372036854775807ll - 1));
    case 7: return Json::Value("");
    case 8: return Json::Value("data/load.js");
    case 9: return Json::Value(Json::arrayValue);
    case 10: return Json::Value(Json::objectValue);
    default: {
      Json::Value list(Json::arrayValue);
      list.append(Json::Value(Json::objectValue));
      list.append(2.9);
      return list;
    }
  }
}

// Replaces, removes or wraps one value somewhere in `value`.
}  // namespace

// Walks down a random path and changes one place on it. The walk ends at a plain value, at an
// empty container, by a one in four chance, or below depth 8. The test for empty also keeps the
// modulo operations further down from dividing by zero.
void mutate(Json::Value& value, std::mt19937& random, int depth) {
  const bool container = value.isObject() || value.isArray();
  if (!container || value.empty() || random() % 4 == 0 || depth > 8) {
    value = (random() % 5 == 0 && depth > 0) ? Json::Value(Json::arrayValue) : odd_value(random);
    // Half of the new arrays get one more element, so that lists with unexpected contents occur
    // too.
    if (value.isArray() && random() % 2 == 0) value.append(odd_value(random));
    return;
  }
  if (value.isArray()) {
    const Json::ArrayIndex i = random() % value.size();
    if (random() % 6 == 0) {
      Json::Value removed;
      value.removeIndex(i, &removed);
    } else {
      mutate(value[i], random, depth + 1);
    }
    return;
  }
  // The names are copies, so key stays valid while its member is removed.
  const std::vector<std::string> keys = value.getMemberNames();
  const std::string& key = keys[random() % keys.size()];
  if (random() % 6 == 0) {
    value.removeMember(key);
  } else {
    mutate(value[key], random, depth + 1);
  }
}


std::string mutate_bytes(const std::string& original, std::mt19937& random) {
  const std::string alphabet = "{}[]:,'\"\\/*0123456789.-+eE \n\ttrufalsn";
  std::string text = original;
  // Makes one to four edits. Erasing can use up the text, and the check for empty then stops
  // before a modulo by zero.
  for (int changes = 1 + static_cast<int>(random() % 4); changes > 0 && !text.empty(); --changes) {
    const std::size_t at = random() % text.size();
    switch (random() % 3) {
      case 0: text[at] = alphabet[random() % alphabet.size()]; break;
      // Removes one to eight bytes; erase stops at the end of the text, so at the last byte only
      // one goes.
      case 1: text.erase(at, 1 + random() % 8); break;
      default: text.insert(at, 1, alphabet[random() % alphabet.size()]); break;
    }
  }
  return text;
}

}  // namespace description_mutations
