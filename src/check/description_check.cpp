/*
 * Feeds the expanded description to the engine's own readers and collects the problems they report
 * through a sink installed for the duration of the reading. The sink also notes which flow entries
 * had a problem that keeps them from becoming flow items. Afterwards the remaining entries are
 * matched in order with the engine's items, so that later checks can go from an item back to its
 * JSON.
 */
#include "check/description_check.h"

#include <cstdlib>
#include <set>

#include "check/description_source.h"
#include "check/problem_list.h"
#include "core/core_texts.h"
#include "core/demo_description.h"
#include "core/demo_engine.h"
#include "effects/description_problems.h"

namespace {

// The index of the flow entry a JSON path lies in, or -1.
long flow_index(const std::string& path) {
  static const std::string prefix = "flow[";
  // For "flow[3].end" the number starts after the prefix and strtol stops at the bracket, giving
  // 3. The path "flow" alone lacks the bracket and gives -1.
  if (path.compare(0, prefix.size(), prefix) != 0) return -1;
  return std::strtol(path.c_str() + prefix.size(), nullptr, 10);
}

// Entries that became flow items: objects with no error of their own and
// an effect kind the player knows.
std::vector<const Json::Value*> match_item_entries(const Json::Value& root,
                                                   const std::set<long>& dropped,
                                                   std::size_t item_count) {
  std::vector<const Json::Value*> entries;
  const Json::Value* flow = description_source::member(root, "flow");
  if (flow == nullptr || !flow->isArray()) return entries;
  for (Json::ArrayIndex i = 0; i < flow->size(); ++i)
    if (dropped.count(static_cast<long>(i)) == 0) entries.push_back(&(*flow)[i]);
  // With 4 entries and entry 1 dropped, entries 0, 2 and 3 remain and the engine must hold 3
  // items. On any other count the pairing by position would be wrong, so none is offered.
  if (entries.size() != item_count) entries.clear();
  return entries;
}

}  // namespace

description_reading check_description(const std::string& expanded, const source_map& origins,
                                      demo_engine& engine, description_source& source,
                                      problem_list& problems) {
  description_reading reading;
  const auto parse = [&](Json::Value& root) { return source.parse(expanded, origins, root); };
  if (!engine.parse_description_with(parse)) {
    problems.add(source.syntax_error());
    return reading;
  }
  const Json::Value& root = engine.parsed_description();
  std::set<long> dropped_entries;
  // Installed before the first reader runs, since problems reach the list only through this sink.
  set_description_problem_sink([&](const Json::Value& at, const char* key,
                                   description_severity severity, const std::string& message) {
    const check_severity level =
        severity == description_severity::error ? check_severity::error : check_severity::warning;
    const check_problem problem = source.problem_at(at, key, level, message);
    problems.add(problem);
    // An unknown effect drops its entry even when it is reported as a mere warning.
    if (level == check_severity::error || message == core_texts::unknown_effect) {
      const long index = flow_index(problem.path);
      if (index >= 0) dropped_entries.insert(index);
    }
  });
  // The configuration is read first in every case. If that fails but the root is an object, the
  // assets and the flow are still read, so one run reports their problems too.
  reading.readable = parse_configuration(root, engine, engine.files()) || root.isObject();
  if (reading.readable) {
    parse_assets(root, engine);
    engine.parse_flow();
  }
  // The lambda refers to locals of this function and must not be called once they are gone.
  set_description_problem_sink(nullptr);
  if (reading.readable)
    reading.item_entries = match_item_entries(root, dropped_entries, engine.flow_items().size());
  return reading;
}
