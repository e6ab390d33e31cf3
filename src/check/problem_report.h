#pragma once
// The two forms of a check's report: lines like a compiler's, and one JSON
// document for editors and scripts.

#include <ostream>
#include <string>

class problem_list;

struct check_problem;

// "FILE:LINE:COLUMN: error: MESSAGE", leaving out what is not known.
std::string problem_line(const check_problem& problem);
// One such line per problem, then "N errors, M warnings".
void write_text_report(const problem_list& problems, std::ostream& out);
// {"problems": [{"file", "line", "column", "severity", "message", "path"}...],
//  "errors": N, "warnings": M}
void write_json_report(const problem_list& problems, std::ostream& out);
