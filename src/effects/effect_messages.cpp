/*
 * Defines the fixed texts that effects print or show on failure, so the wording stays apart from
 * the code that uses it. Some are whole lines, some are headings the writer completes with a name
 * or path, and some are printf formats whose arguments must match in order and type. The header
 * has to be included here: its extern declarations give these constants external linkage, which a
 * const at namespace scope lacks by default.
 */
#include "effects/effect_messages.h"

namespace effect_messages {

const char* const vertex_compile_error = "ERROR::SHADER_COMPILATION_ERROR of type: ";
const char* const fragment_compile_error = "ERROR::SHADER_COMPILATION_ERROR in: ";
const char* const program_link_error = "ERROR::PROGRAM_LINKING_ERROR in: ";
// Starts with a line break, so the rule stands on its own line even when the driver's log does not
// end with one.
const char* const report_separator = "\n -- --------------------------------------------------- -- ";

const char* const framebuffer_incomplete = "ERROR::FRAMEBUFFER:: Framebuffer is not complete!";
const char* const texture_too_large = "ERROR::TEXTURE:: image exceeds the GL texture size limit: ";

const char* const single_on_load_found = "[SCRIPTED EVENT] singleshader::onLoad = found! \n";
const char* const single_on_start_found = "[SCRIPTED EVENT] singleshader::onStart = found! \n";
const char* const single_before_render_found = "[SCRIPTED EVENT] singleshader::beforeRender = found! \n";
const char* const single_after_render_found = "[SCRIPTED EVENT] singleshader::afterRender = found! \n";
const char* const single_before_render_flag = "(MULTILAYER)flow::beforeRender ";
const char* const single_before_render_flag_end = " \n";

const char* const multilayer_preloading = "-- Preloading MultiLayer effect";
const char* const multilayer_broken_layer = "-- error: broken layer";

// The single-shader effect reports its load and start scripts with the
// geometry texts; demos and their authors know them by these words.
const script_failure_texts single_shader_failures = {
    "SCRIPT GEOMETRY::ONLOAD failed to execute",
    "SCRIPT GEOMETRY::ONSTART failed to execute",
    "SCRIPT SINGLE::BEFORERENDER failed to execute",
    "SCRIPT SINGLE::AFTERRENDER failed to execute",
};
// Rows are filled by position: load, start, before render, after render. Reordering the struct's
// fields without these rows would show the wrong text.
const script_failure_texts geometry_failures = {
    "SCRIPT GEOMETRY::ONLOAD failed to execute",
    "SCRIPT GEOMETRY::ONSTART failed to execute",
    "SCRIPT GEOMETRY::BEFORERENDER failed to execute",
    "SCRIPT GEOMETRY::AFTERRENDER failed to execute",
};
const script_failure_texts layers_failures = {
    "SCRIPT MULTILAYERED::ONLOAD failed to execute",
    "SCRIPT MULTILAYERED::ONSTART failed to execute",
    "SCRIPT MULTILAYERED::BEFORERENDER failed to execute",
    "SCRIPT MULTILAYERED::AFTERRENDER failed to execute",
};

// Takes the name as a C string, then the limit as a double; %g prints 5.0 as "5" and 2.5 as "2.5".
const char* const script_timed_out = "SCRIPTING ENGINE ERROR: %s ran past its time limit of %g s\n";
const char* const script_dropped =
    "SCRIPTING ENGINE ERROR: %s ran past its time limit of %g s; the demo goes on without it\n";
// The number is in MiB, not bytes: a limit of 67108864 bytes is passed as 64.0.
const char* const script_out_of_memory =
    "SCRIPTING ENGINE ERROR: %s ran out of memory: the script memory limit is %g MiB\n";
const char* const script_out_of_memory_dropped =
    "SCRIPTING ENGINE ERROR: %s ran out of memory: the script memory limit is %g MiB; the demo goes on "
    "without it\n";
const char* const script_error = "error";
const char* const inline_script = "inline script";

}  // namespace effect_messages
