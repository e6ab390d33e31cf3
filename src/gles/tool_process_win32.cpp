#include "gles/tool_process.h"

// The Windows player exports nothing: the shader tools are Debian's.
tool_result run_tool(const std::vector<std::string>&, const std::string&) { return tool_result{}; }

temporary_folder::temporary_folder() : error_("not on this platform") {}
temporary_folder::~temporary_folder() = default;
