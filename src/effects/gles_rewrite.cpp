/*
 * Rewrites shader text to GLSL ES 3.00 and carries sampler units across the change, by regular
 * expressions rather than by parsing. gles_text removes the layout(binding = N) qualifiers, so
 * sampler_bindings must be given the text as it was before that step. with_sampler_bindings does
 * the reverse and writes a list of units back into a text's declarations.
 */
#include "effects/gles_rewrite.h"

#include <regex>

namespace {

const std::regex& version_line() {
  static const std::regex pattern(R"(^[ \t]*#[ \t]*version[^\n]*)");
  return pattern;
}

const std::regex& es_version_start() {
  static const std::regex pattern(R"(^\s*#[ \t]*version[ \t]+300[ \t]+es\b)");
  return pattern;
}

// A translated text spells each sampler's precision; a demo's does not.
const std::regex& binding_qualifier() {
  // Group 1 is the unit, group 2 the declaration without its layout, group 3 the name:
  // "layout(binding = 3) uniform sampler2D tex" gives 3, "uniform sampler2D tex" and "tex". A
  // layout that lists anything besides the binding does not match.
  static const std::regex pattern(
      R"(layout[ \t]*\([ \t]*binding[ \t]*=[ \t]*([0-9]+)[ \t]*\)[ \t]*)"
      R"((uniform[ \t]+(?:(?:lowp|mediump|highp)[ \t]+)?\w+[ \t]+(\w+)))");
  return pattern;
}

// Ends with "#line 2" so that the driver's line numbers stay the author's
// from the line after the version line on.
const std::string es_prologue =
    "#version 300 es\n"
    "precision highp float; precision highp int; precision highp sampler2D;\n"
    "#line 2";

}  // namespace

bool is_gles_text(const std::string& source) {
  // match_continuous ties the match to the start of the text; only white space may come before the
  // version line.
  return std::regex_search(source, es_version_start(), std::regex_constants::match_continuous);
}

std::string gles_text(const std::string& source) {
  const std::string text = std::regex_replace(source, binding_qualifier(), "$2");
  // A text that is already ES keeps its own version line and loses only the binding qualifiers.
  if (is_gles_text(text)) return text;
  std::smatch found;
  if (!std::regex_search(text, found, version_line())) return es_prologue + "\n" + text;
  const auto from = static_cast<std::size_t>(found.position(0));
  // The match stops before the line break, so the break stays in the text and ends the prologue's
  // last line.
  const auto after = from + static_cast<std::size_t>(found.length(0));
  return text.substr(0, from) + es_prologue + text.substr(after);
}

std::vector<sampler_binding> sampler_bindings(const std::string& source) {
  std::vector<sampler_binding> bindings;
  for (std::sregex_iterator at(source.begin(), source.end(), binding_qualifier()), end; at != end;
       ++at)
    bindings.push_back(sampler_binding{(*at)[3].str(), std::stoi((*at)[1].str())});
  return bindings;
}

std::string with_sampler_bindings(const std::string& gles,
                                  const std::vector<sampler_binding>& bindings) {
  std::string text = gles;
  for (const sampler_binding& binding : bindings) {
    // The name goes into the pattern unescaped, so it must be a plain identifier, as the names
    // from sampler_bindings are.
    const std::regex declaration(R"((^|\n)([ \t]*)(uniform[ \t]+(?:(?:lowp|mediump|highp)[ \t]+)?)"
                                 R"(sampler\w*[ \t]+)" +
                                 binding.name + R"([ \t]*;))");
    // With unit 3, "uniform highp sampler2D tex;" becomes "layout(binding = 3) uniform highp
    // sampler2D tex;". Only the first match changes, and a name the text does not declare leaves
    // it as it was.
    text = std::regex_replace(text, declaration,
                              "$1$2layout(binding = " + std::to_string(binding.unit) + ") $3",
                              std::regex_constants::format_first_only);
  }
  return text;
}
