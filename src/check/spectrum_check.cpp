/*
 * Warns about a smoothing value outside its range, then about shaders that declare iSpectrum when
 * no music will play. The smoothing check runs whether or not there is music. The shader check
 * gathers the distinct shader names of the parts, searches each expanded text for the declaration
 * and places the warning in the file that holds it.
 */
#include "check/spectrum_check.h"

#include <algorithm>
#include <cstdint>
#include <regex>
#include <set>
#include <sstream>
#include <string>

#include "check/check_context.h"
#include "check/check_texts.h"
#include "check/description_source.h"
#include "check/problem_list.h"
#include "check/resource_probe.h"
#include "core/demo_engine.h"
#include "effects/description_problems.h"
#include "resources/source_map.h"

namespace {

// The declaration's line in the shader as its author wrote it, or 0.
std::int64_t declaration_line(const std::string& text) {
  // The precision qualifier is optional and spaces may include line breaks. Being static, the
  // pattern is compiled once for all shaders.
  static const std::regex declaration(R"(\buniform\s+(?:(?:lowp|mediump|highp)\s+)?sampler2D\s+iSpectrum\s*;)");
  std::smatch match;
  if (!std::regex_search(text, match, declaration)) return 0;
  const auto before = text.begin() + match.position(0);
  return 1 + std::count(text.begin(), before, '\n');
}

// "spectrumSmoothing" is read as a number from 0 up to 1; anything else
// means no smoothing at all, which the author did not ask for.
void check_smoothing(check_context& context) {
  const Json::Value& configuration = context.engine.parsed_description()["configuration"];
  const Json::Value* smoothing = description_source::member(configuration, "spectrumSmoothing");
  if (smoothing == nullptr) return;
  std::string message;
  if (!smoothing->isNumeric()) {
    message = check_texts::smoothing_not_number + json_type_with_article(*smoothing);
  } else {
    const double value = smoothing->asDouble();
    // 0 is accepted and 1 is not: 0.99 returns here, while 1.0 and -0.1 go on to the warning.
    if (value >= 0.0 && value < 1.0) return;
    std::ostringstream text;
    text << value << check_texts::smoothing_out_of_range;
    message = text.str();
  }
  context.problems.add(context.source.problem_at(configuration, "spectrumSmoothing", check_severity::warning,
                                                 message + check_texts::smoothing_none));
}

}  // namespace

void check_spectrum(check_context& context) {
  check_smoothing(context);
  // The music the player plays: the default asset, when it decodes.
  if (context.engine.choose_default_music() && context.music_seconds >= 0.0) return;
  // A set, so a shader shared by several parts is read and reported once.
  std::set<std::string> shaders;
  for (std::size_t i = 0; i < context.item_entries.size(); ++i) {
    for (const checked_part& part : parts_of(context.engine.flow_items()[i], *context.item_entries[i])) {
      for (const checked_part::named_shader& shader : part.shaders) shaders.insert(shader.name);
    }
  }
  for (const std::string& shader : shaders) {
    // Absent shaders have no text to search, and the resource check reports them.
    if (context.resources.find(shader) != resource_presence::present) continue;
    source_map lines;
    const std::string text = context.resources.read_with_includes(shader, lines, context.problems);
    const std::int64_t line = declaration_line(text);
    if (line == 0) continue;
    // The line counts included text too, so the map is needed to find the file and line where the
    // declaration was written.
    const source_location origin = lines.locate(line);
    check_problem problem;
    problem.severity = check_severity::warning;
    problem.where.file = origin.file.empty() ? shader : origin.file;
    problem.where.line = origin.line;
    problem.message = check_texts::spectrum_without_music;
    context.problems.add(problem);
  }
}
