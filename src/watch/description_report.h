#pragma once
// The description's problems in watch mode, found and worded as
// `kestrune check` finds and words them: one line each at the author's file,
// line and column.

class problem_log;

// Checks the description of the working folder's loose files and reports
// each problem to `problems`. False when it is missing or no JSON object: the
// engine then need not read it (its own report would say less).
bool report_description_problems(problem_log& problems);
