/*
 * Decides how a shader can run in WebGL 2 by trying two ways in turn. check first validates the
 * rewritten text, and only when that fails does translate take the original through SPIR-V and
 * validate the rewrite of the result. The tools work on files in the object's one temporary
 * folder, named by a growing `serial` so that one shader's files do not replace another's. A tool
 * that did not run ends in no_tools; a tool that ran and said no leads on to the second way or to
 * refused.
 */
#include "gles/webgl_shader.h"

#include <fstream>
#include <iterator>
#include <set>

#include "effects/gles_rewrite.h"
#include "gles/gles_texts.h"

namespace {

const char* stage_name(shader_stage stage) {
  return stage == shader_stage::vertex ? "vert" : "frag";
}

bool write_text(const std::string& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
  // Closed before the test, so that an error in writing out the last buffered bytes counts too.
  out.close();
  return !out.fail();
}

std::string read_text(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string trimmed(const std::string& text) {
  const std::size_t first = text.find_first_not_of(" \t\r\n");
  if (first == std::string::npos) return {};
  return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

// The validator's errors that name a line, the first of each line only (it
// often says the same thing twice), without its closing summary.
std::vector<shader_log_entry> located_errors(const std::string& log) {
  std::vector<shader_log_entry> errors;
  std::set<std::int32_t> lines;
  for (shader_log_entry entry : parse_shader_log(log)) {
    if (entry.warning || entry.line <= 0) continue;
    if (entry.message.find("compilation terminated") != std::string::npos) continue;
    // insert says false for a line already seen, which drops the repeats.
    if (!lines.insert(entry.line).second) continue;
    entry.message = trimmed(entry.message);
    errors.push_back(entry);
  }
  return errors;
}

// The last line of a tool's output that says something: spirv-cross ends
// with its exception, glslangValidator with its count of errors.
std::string last_words(const std::string& output) {
  std::string last;
  std::size_t start = 0;
  while (start < output.size()) {
    std::size_t stop = output.find('\n', start);
    if (stop == std::string::npos) stop = output.size();
    const std::string line = trimmed(output.substr(start, stop - start));
    if (!line.empty()) last = line;
    start = stop + 1;
  }
  const std::string prefix = gles_texts::cross_exception;
  if (last.compare(0, prefix.size(), prefix) == 0) last = last.substr(prefix.size());
  return last;
}

}  // namespace

webgl_translator::webgl_translator() = default;

std::string webgl_translator::file(const std::string& name) const {
  return folder.path() + "/" + name;
}

bool webgl_translator::run(const std::vector<std::string>& arguments, tool_result& result,
                           std::string& reason) {
  // Each run overwrites the same output file, whose text run_tool has by then copied into its
  // result.
  result = run_tool(arguments, file("output.txt"));
  if (result.started) return true;
  reason = arguments[0] + gles_texts::tool_missing;
  return false;
}

bool webgl_translator::validate(const std::string& text, const char* stage, tool_result& result,
                                std::string& reason) {
  const std::string path = file(std::to_string(++serial) + ".es." + stage);
  if (!write_text(path, text)) {
    reason = gles_texts::no_temporary + path;
    return false;
  }
  // True means only that the tool ran; the verdict on the shader is in result.status, 0 for valid.
  return run({gles_texts::validator, "-S", stage, path}, result, reason);
}

bool webgl_translator::translate(const std::string& text, const char* stage,
                                 webgl_shader& shader, std::string& reason,
                                 bool& tools_missing) {
  // One number for the three files: with 2 and a fragment shader they are 2.glsl.frag, 2.spv and
  // 2.out.glsl.
  const std::string name = std::to_string(++serial);
  const std::string source = file(name + ".glsl." + stage);
  const std::string binary = file(name + ".spv");
  const std::string output = file(name + ".out.glsl");
  if (!write_text(source, text)) {
    reason = gles_texts::no_temporary + source;
    return false;
  }
  tool_result result;
  // Set before each tool run and cleared after it, so that a return in between tells check that
  // the tool did not run, not that the shader is bad.
  tools_missing = true;
  if (!run({gles_texts::validator, "-G", "-S", stage, "--auto-map-locations",
            "--auto-map-bindings", "-o", binary, source},
           result, reason))
    return false;
  tools_missing = false;
  if (result.status != 0) {
    // Not even GLSL 4.20 to glslang: its first error says why. With -G it
    // names the file where it otherwise writes the source string's number.
    std::string output = result.output;
    // Turns "/tmp/x/2.glsl.frag:12:" into "0:12:", the form the errors have without -G, before the
    // log is parsed.
    for (std::size_t at = output.find(source + ":"); at != std::string::npos;
         at = output.find(source + ":", at))
      output.replace(at, source.size(), "0");
    const std::vector<shader_log_entry> errors = located_errors(output);
    reason = errors.empty() ? last_words(result.output) : gles_texts::desktop_error + errors[0].message;
    return false;
  }
  tools_missing = true;
  if (!run({gles_texts::cross, "--es", "--version", "300", binary, "--output", output}, result,
           reason))
    return false;
  tools_missing = false;
  if (result.status != 0) {
    reason = last_words(result.output);
    return false;
  }
  // GLSL ES 3.00 has no binding qualifier, so the sampler bindings are collected from the original
  // text and handed on with the translated one.
  const std::string translated =
      with_sampler_bindings(read_text(output), sampler_bindings(text));
  // What the web player will compile: its rewrite of the translation.
  tools_missing = true;
  if (!validate(gles_text(translated), stage, result, reason)) return false;
  tools_missing = false;
  if (result.status != 0) {
    reason = gles_texts::translation_invalid;
    return false;
  }
  // The translation itself is kept, not the rewrite just validated: the web player does that
  // rewrite when it compiles.
  shader.text = translated;
  return true;
}

webgl_shader webgl_translator::check(const std::string& text, shader_stage stage) {
  webgl_shader shader;
  shader.text.clear();
  if (!folder.made()) {
    shader.result = webgl_shader::outcome::no_tools;
    shader.reason = gles_texts::no_temporary + folder.error();
    return shader;
  }
  const char* stage_text = stage_name(stage);
  tool_result rewritten;
  if (!validate(gles_text(text), stage_text, rewritten, shader.reason)) {
    shader.result = webgl_shader::outcome::no_tools;
    return shader;
  }
  // `text` stays empty here, as there is no translation to ship.
  if (rewritten.status == 0) {
    shader.result = webgl_shader::outcome::as_written;
    return shader;
  }
  std::string reason;
  bool tools_missing = false;
  if (translate(text, stage_text, shader, reason, tools_missing)) {
    shader.result = webgl_shader::outcome::translated;
    return shader;
  }
  if (tools_missing) {
    shader.result = webgl_shader::outcome::no_tools;
    shader.reason = reason;
    return shader;
  }
  shader.result = webgl_shader::outcome::refused;
  // The places come from the first validation, that of the caller's own text rewritten; the
  // translator adds only its reason.
  shader.problems = located_errors(rewritten.output);
  // A refusal without a located error still gets one entry, so that there is a message to show.
  if (shader.problems.empty()) shader.problems.push_back(shader_log_entry{});
  for (shader_log_entry& entry : shader.problems)
    entry.message = gles_texts::not_webgl + entry.message + gles_texts::no_translation + reason +
                    gles_texts::no_translation_end;
  return shader;
}
