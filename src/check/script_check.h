#pragma once
// Every demo and trigger script, merged as the player merges it (inline
// text, a newline, the file's text), compiled without being run.

struct check_context;

void check_scripts(check_context& context);
