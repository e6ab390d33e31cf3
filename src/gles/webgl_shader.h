#pragma once
// Whether a shader, as the engine compiles it (after "#include "
// expansion), runs in WebGL 2: first the web player's own textual rewrite
// (gles_rewrite) validated as GLSL ES 3.00 by glslangValidator; when that
// fails, the text translated GLSL 4.20 -> SPIR-V -> GLSL ES 3.00 with
// glslangValidator and spirv-cross, uniform names and sampler bindings kept.

#include <cstddef>
#include <string>
#include <vector>

#include "effects/shader_log.h"
#include "gles/tool_process.h"

enum class shader_stage { vertex, fragment };

struct webgl_shader {
  enum class outcome {
    as_written,  // the rewrite the web player does is enough
    translated,  // `text` is the translation to ship under the shader's name
    refused,     // neither works: `problems` says where
    no_tools,    // the tools are missing or cannot run: `reason` says why
  };
  outcome result = outcome::refused;
  std::string text;
  // The ES compiler's errors for the rewritten text, each at its line of the
  // expanded text (0 when unknown), the translator's reason appended.
  std::vector<shader_log_entry> problems;
  std::string reason;
};

class webgl_translator {
public:
  webgl_translator();
  webgl_shader check(const std::string& text, shader_stage stage);

private:
  // Runs a tool on the folder's files; false (and `reason` set) when the
  // tool is not there to run.
  bool run(const std::vector<std::string>& arguments, tool_result& result, std::string& reason);
  std::string file(const std::string& name) const;
  bool validate(const std::string& text, const char* stage, tool_result& result,
                std::string& reason);
  // The translation of `text`, or false with the tools' reason.
  bool translate(const std::string& text, const char* stage, webgl_shader& shader,
                 std::string& reason, bool& tools_missing);

  temporary_folder folder;
  std::size_t serial = 0;
};
