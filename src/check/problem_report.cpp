/*
 * Renders a problem_list as text lines or as one JSON document. Both forms take their entries from
 * sorted() and their totals from errors() and warnings(), so they agree on order and counts. Notes
 * are listed but belong to neither total.
 */
#include "check/problem_report.h"

#include <json/value.h>
#include <json/writer.h>

#include "check/check_texts.h"
#include "check/problem_list.h"

namespace {

const char* severity_name(check_severity severity) {
  switch (severity) {
    case check_severity::error: return check_texts::error;
    case check_severity::warning: return check_texts::warning;
    default: return check_texts::note;
  }
}

void write_count(std::ostream& out, std::size_t count, const char* one, const char* many) {
  // Only exactly 1 takes the singular; 0 takes the plural.
  out << count << ' ' << (count == 1 ? one : many);
}

Json::Value number_or_null(std::int32_t value) {
  // Positions are 1-based and 0 means unknown, so such a value becomes a JSON null and not a
  // misleading 0.
  return value > 0 ? Json::Value(value) : Json::Value();
}

}  // namespace

std::string problem_line(const check_problem& problem) {
  std::string line = problem.where.file;
  if (problem.where.line > 0) {
    line += ':' + std::to_string(problem.where.line);
    if (problem.where.column > 0) line += ':' + std::to_string(problem.where.column);
  }
  return line + ": " + severity_name(problem.severity) + ": " + problem.message;
}

void write_text_report(const problem_list& problems, std::ostream& out) {
  for (const check_problem& problem : problems.sorted()) out << problem_line(problem) << '\n';
  write_count(out, problems.errors(), check_texts::one_error, check_texts::many_errors);
  out << ", ";
  write_count(out, problems.warnings(), check_texts::one_warning, check_texts::many_warnings);
  out << std::endl;
}

void write_json_report(const problem_list& problems, std::ostream& out) {
  Json::Value document(Json::objectValue);
  Json::Value& list = document["problems"] = Json::Value(Json::arrayValue);
  for (const check_problem& problem : problems.sorted()) {
    Json::Value entry(Json::objectValue);
    entry["file"] = problem.where.file;
    entry["line"] = number_or_null(problem.where.line);
    // Follows the text form: without a line the column is null too, even if it holds a number.
    entry["column"] = problem.where.line > 0 ? number_or_null(problem.where.column) : Json::Value();
    entry["severity"] = severity_name(problem.severity);
    entry["message"] = problem.message;
    // An empty path stands for the root or for no JSON value at all, and is written as null.
    entry["path"] = problem.path.empty() ? Json::Value() : Json::Value(problem.path);
    list.append(entry);
  }
  // jsoncpp's Value has several integer constructors, and on some platforms std::size_t matches
  // none of them exactly; the cast settles which is used.
  document["errors"] = static_cast<Json::UInt64>(problems.errors());
  document["warnings"] = static_cast<Json::UInt64>(problems.warnings());
  Json::StreamWriterBuilder builder;
  builder["indentation"] = "  ";
  out << Json::writeString(builder, document) << std::endl;
}
