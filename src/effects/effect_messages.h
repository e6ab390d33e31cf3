#pragma once
// Every text the effects write to standard output or show in the error box.

namespace effect_messages {

// Shader program build reports.
extern const char* const vertex_compile_error;    // followed by the vertex label
extern const char* const fragment_compile_error;  // followed by the fragment path
extern const char* const program_link_error;      // followed by the fragment path
extern const char* const report_separator;

// Render target and textures.
extern const char* const framebuffer_incomplete;
extern const char* const texture_too_large;       // followed by the asset's path

// Single-shader effect.
extern const char* const single_on_load_found;
extern const char* const single_on_start_found;
extern const char* const single_before_render_found;
extern const char* const single_after_render_found;
extern const char* const single_before_render_flag;  // followed by 0 or 1 and " \n"
extern const char* const single_before_render_flag_end;

// Multi-layer effect.
extern const char* const multilayer_preloading;
extern const char* const multilayer_broken_layer;

// Script failures, one row per effect class, shown in the error box.
struct script_failure_texts {
  const char* on_load;
  const char* on_start;
  const char* before_render;
  const char* after_render;
};
extern const script_failure_texts single_shader_failures;
extern const script_failure_texts geometry_failures;
extern const script_failure_texts layers_failures;

// A script that ran past its time limit, printf formats with its name and
// the limit in seconds: a load or start script, and a per-frame script that
// the effect drops.
extern const char* const script_timed_out;
extern const char* const script_dropped;
// The same for a script that went past the script memory limit, with its
// name and the limit in MiB.
extern const char* const script_out_of_memory;
extern const char* const script_out_of_memory_dropped;
// The word between a failed script's place and its error.
extern const char* const script_error;
// The name of an inline script whose place is unknown.
extern const char* const inline_script;

}  // namespace effect_messages
