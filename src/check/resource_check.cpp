/*
 * Looks up the shaders of each flow item's parts and the paths listed under "textures" and
 * "music", and adds a problem for a name that is not found. A shader that is found is also read
 * with its includes expanded, which reports broken include names.
 */
#include "check/resource_check.h"

#include "check/asset_list.h"
#include "check/check_context.h"
#include "check/check_texts.h"
#include "check/description_source.h"
#include "check/problem_list.h"
#include "check/resource_probe.h"
#include "core/core_texts.h"
#include "core/demo_engine.h"
#include "resources/source_map.h"

namespace {

void report_absent(check_context& context, const Json::Value& holder, const char* key,
                   const std::string& name, resource_presence presence) {
  const std::string message = resource_probe::absence_message(name, presence);
  // A null key means the description has no member to point at, so the problem goes to the
  // description file as a whole, with the default vertex shader text added to its message.
  if (key != nullptr) {
    context.problems.add(context.source.problem_at(holder, key, check_severity::error, message));
    return;
  }
  check_problem problem;
  problem.where.file = core_texts::description_name;
  problem.message = message + check_texts::default_vertex_shader;
  context.problems.add(problem);
}

void check_shader_files(check_context& context, const checked_part& part) {
  for (const checked_part::named_shader& shader : part.shaders) {
    const resource_presence presence = context.resources.find(shader.name);
    if (presence != resource_presence::present) {
      report_absent(context, *part.node, shader.key, shader.name, presence);
      continue;
    }
    // The returned text and the line map are dropped: the call is made because read_with_includes
    // adds a problem for each include that is not present.
    source_map lines;
    context.resources.read_with_includes(shader.name, lines, context.problems);
  }
}

void check_asset_files(check_context& context, const char* list_key) {
  for (const Json::Value* element : asset_elements(context.engine.parsed_description(), list_key)) {
    const std::string name = (*element)["path"].asString();
    const resource_presence presence = context.resources.find(name);
    if (presence != resource_presence::present) report_absent(context, *element, "path", name, presence);
  }
}

}  // namespace

void check_resources(check_context& context) {
  // Entry i of item_entries is the description's node for flow item i, so both are read with one
  // index.
  for (std::size_t i = 0; i < context.item_entries.size(); ++i)
    for (const checked_part& part : parts_of(context.engine.flow_items()[i], *context.item_entries[i]))
      check_shader_files(context, part);
  check_asset_files(context, "textures");
  check_asset_files(context, "music");
}
