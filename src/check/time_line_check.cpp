/*
 * Compares the flow items' times with each other and with the length of the music, and the index
 * lists of parts with their vertex counts. Findings are warnings placed on the description's
 * entries. Item and entry are paired by index throughout, which is why the entry point first
 * compares the two sizes.
 */
#include "check/time_line_check.h"

#include <sstream>
#include <string>

#include "check/check_context.h"
#include "check/check_texts.h"
#include "check/description_source.h"
#include "check/problem_list.h"
#include "core/demo_engine.h"

namespace {

std::string seconds(double value) {
  std::ostringstream text;
  // Default stream formatting gives up to six significant digits and no trailing zeros: 2.50
  // becomes "2.5" and 10.0 becomes "10".
  text << value;
  return text.str();
}

// "flow[2] (\"tunnel\")": how a message names another entry.
std::string entry_name(const check_context& context, std::size_t item) {
  const std::string path = context.source.path_of(*context.item_entries[item]);
  const std::string& name = context.engine.flow_items()[item].name;
  return name.empty() ? path : path + " (\"" + name + "\")";
}

void warn(check_context& context, std::size_t item, const char* key, const std::string& message) {
  context.problems.add(context.source.problem_at(*context.item_entries[item], key,
                                                 check_severity::warning, message));
}

// An item is activated after every item that starts before it, and after
// the items that start with it but come first in the flow; all of those are
// active from its start on. So it is never drawn when one of them lasts at
// least as long as it does.
void check_spans(check_context& context) {
  const std::vector<flow_item>& flow = context.engine.flow_items();
  for (std::size_t j = 0; j < flow.size(); ++j) {
    const flow_item& item = flow[j];
    // An item of zero length is caught too. Such items get no further check here, so each is
    // warned about once.
    if (!(item.end_time > item.start_time)) {
      warn(context, j, "end",
           check_texts::end_not_after_start + seconds(item.end_time) +
               check_texts::end_not_after_start_mid + seconds(item.start_time) +
               check_texts::end_not_after_start_end);
      continue;
    }
    // An item from 2 to 8 is hidden by one from 0 to 10, but not by one from 0 to 7. Items that
    // end no later than they start can never hide another: their end is at or before this item's
    // start, and so before its end.
    for (std::size_t i = 0; i < flow.size(); ++i) {
      const bool earlier = flow[i].start_time < item.start_time ||
                           (flow[i].start_time == item.start_time && i < j);
      if (!earlier || flow[i].end_time < item.end_time) continue;
      warn(context, j, nullptr,
           check_texts::never_drawn + entry_name(context, i) + check_texts::never_drawn_end);
      // One hiding item is enough; the first in flow order is named.
      break;
    }
  }
}

void check_music_end(check_context& context) {
  // A negative length means there is no playing time to compare with.
  if (context.music_seconds < 0.0) return;
  const std::vector<flow_item>& flow = context.engine.flow_items();
  for (std::size_t i = 0; i < flow.size(); ++i) {
    // An item that starts exactly when the music ends is not warned about.
    if (!(flow[i].start_time > context.music_seconds)) continue;
    warn(context, i, "start",
         check_texts::after_music + seconds(flow[i].start_time) + check_texts::after_music_mid +
             seconds(context.music_seconds) + check_texts::after_music_end);
  }
}

void check_indices(check_context& context, const checked_part& part) {
  if (part.vertices == nullptr || part.elements == nullptr) return;
  const Json::Value* listed = description_source::member(*part.node, "elements");
  // The warning is placed on the JSON element with the same position as the index, so the lists
  // must be equally long. Otherwise position k could name a different element.
  if (listed == nullptr || !listed->isArray() || listed->size() != part.elements->size()) return;
  // Each vertex takes eight values: 24 values make 3 vertices, so indices 0 to 2 are accepted and
  // 3 is reported.
  const std::size_t vertex_count = part.vertices->size() / 8;
  for (std::size_t k = 0; k < part.elements->size(); ++k) {
    const std::uint32_t index = (*part.elements)[k];
    if (index < vertex_count) continue;
    context.problems.add(context.source.problem_at(
        (*listed)[static_cast<Json::ArrayIndex>(k)], nullptr, check_severity::warning,
        check_texts::index_past_vertices + std::to_string(index) +
            check_texts::index_past_vertices_mid + std::to_string(vertex_count) +
            check_texts::index_past_vertices_end));
  }
}

}  // namespace

void check_time_line(check_context& context) {
  // The functions below use one index for both lists; with unequal sizes the pairs would be wrong
  // or read past the end.
  if (context.item_entries.size() != context.engine.flow_items().size()) return;
  check_spans(context);
  check_music_end(context);
  for (std::size_t i = 0; i < context.item_entries.size(); ++i)
    for (const checked_part& part : parts_of(context.engine.flow_items()[i], *context.item_entries[i]))
      check_indices(context, part);
}
