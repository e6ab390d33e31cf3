/*
 * Passes the checker's findings to the log in sorted order; the result is the check's own, however
 * many problems were reported.
 */
#include "watch/description_report.h"

#include "check/demo_checker.h"
#include "check/problem_list.h"
#include "check/problem_report.h"
#include "watch/problem_log.h"

bool report_description_problems(problem_log& problems) {
  problem_list found;
  const bool readable = check_loose_description(found);
  for (const check_problem& problem : found.sorted()) problems.report(problem_line(problem));
  return readable;
}
