#pragma once
// Where a failed trigger script of a flow item was written: the script file
// and its line when the error lies in the file (through "#include "), the
// description when it lies in the inline text.

#include <string>

#include "scripting/script_engine.h"

class demo_filesystem;
class flow_item;

// "FILE:LINE: error: MESSAGE" for `failure` when its source is one of the
// trigger scripts `item` is built with; empty when it is none of them.
std::string script_failure_place(const flow_item& item, const script_failure& failure,
                                 const demo_filesystem& fs);
