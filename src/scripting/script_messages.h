#pragma once
// Every text the scripting module writes, in one place.

namespace script_messages {

constexpr const char* native_added = "Scripting Engine: '%s' function added\n";
constexpr const char* native_failed = "Scripting Engine: Failed to add the '%s' function to the global scope\n";
constexpr const char* print_line = "Scripting Engine: %s\n";
constexpr const char* parse_error = "SCRIPTING ENGINE ERROR: %s %s\n";
constexpr const char* fatal_error = "SCRIPTING ENGINE FATAL ERROR: %s\n";
constexpr const char* unknown_track = "getTrack: \"%s\" is not a declared sync track";
constexpr const char* self_test_source = "print ('Initilized');";

// Categories of a failed parse, indexed by Duktape's error code 1..7.
constexpr const char* error_categories[] = {
    " - unknown error - ",    // any other code, e.g. a thrown non-Error value
    " - common error - ",     // DUK_ERR_ERROR
    " - eval error - ",       // DUK_ERR_EVAL_ERROR
    " - range error - ",      // DUK_ERR_RANGE_ERROR
    " - reference error - ",  // DUK_ERR_REFERENCE_ERROR
    " - syntax error - ",     // DUK_ERR_SYNTAX_ERROR
    " - type error - ",       // DUK_ERR_TYPE_ERROR
    " - URI error - ",        // DUK_ERR_URI_ERROR
};

}  // namespace script_messages
