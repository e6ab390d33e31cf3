/*
 * Runs the checks in sequence and gathers what they find in the caller's problem_list. Files are
 * opened first, then the description is read into a demo_engine, and the later checks share that
 * engine, the parsed source and the resource probe through one check_context. An unreadable
 * description ends the run early. The entry points silence standard output and turn a standard
 * exception into one more problem, so earlier findings stay in the list.
 */
#include "check/demo_checker.h"

#include <algorithm>
#include <exception>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "check/asset_check.h"
#include "check/check_context.h"
#include "check/check_texts.h"
#include "check/description_check.h"
#include "check/description_source.h"
#include "check/problem_list.h"
#include "check/quiet_output.h"
#include "check/reference_check.h"
#include "check/resource_check.h"
#include "check/resource_probe.h"
#include "check/script_check.h"
#include "check/shader_check.h"
#include "check/spectrum_check.h"
#include "check/sync_check.h"
#include "check/time_line_check.h"
#include "check/web_shader_check.h"
#include "core/core_texts.h"
#include "core/demo_engine.h"
#include "resources/archive_reader.h"
#include "resources/source_map.h"

namespace {

// A demo.dat that is there but that the player does not open: it plays
// the loose files instead.
void check_archive(const demo_filesystem& fs, problem_list& problems) {
  std::error_code error;
  // The overload of exists that takes an error code reports a failure by returning false instead
  // of throwing, so a path that cannot be examined is treated like an absent archive.
  if (fs.state() == state_archive || !std::filesystem::exists(check_texts::archive_name, error))
    return;
  std::vector<archive_entry> entries;
  std::string reason;
  // Each case but two replaces `reason` with a fixed text: loaded leaves without a problem, and
  // damaged keeps whatever read_archive left in `reason`.
  switch (read_archive(check_texts::archive_name, archive_content::table_only, entries, reason)) {
    case archive_status::loaded: return;
    case archive_status::bad_magic: reason = check_texts::archive_bad_magic; break;
    case archive_status::empty: reason = check_texts::archive_empty; break;
    case archive_status::missing: reason = check_texts::archive_unreadable; break;
    case archive_status::damaged: break;
  }
  check_problem problem;
  problem.where.file = check_texts::archive_name;
  problem.severity = check_severity::warning;
  problem.message = check_texts::archive_invalid + reason + check_texts::archive_invalid_end;
  problems.add(problem);
}

// The description of `engine`'s files read and checked into the engine.
description_reading read_description(demo_engine& engine, const resource_probe& resources,
                                     description_source& source, problem_list& problems) {
  const resource_presence presence = resources.find(core_texts::description_name);
  if (presence != resource_presence::present) {
    check_problem problem;
    problem.where.file = core_texts::description_name;
    problem.message = resource_probe::absence_message(core_texts::description_name, presence);
    problems.add(problem);
    // A default reading has `readable` false, which tells the callers to stop here.
    return description_reading{};
  }
  source_map lines;
  // Reading fills `lines` as it expands the includes, so it has to come before check_description,
  // which uses that map to place problems in the right file.
  const std::string text =
      resources.read_with_includes(core_texts::description_name, lines, problems);
  return check_description(text, lines, engine, source, problems);
}

void check_everything(const check_options& options, problem_list& problems) {
  demo_engine engine;
  engine.open_files();
  check_archive(engine.files(), problems);
  // The probe is built on the engine's files, so open_files must already have run.
  const resource_probe resources(engine.files());
  description_source source;
  const description_reading reading = read_description(engine, resources, source, problems);
  // The checks below work on the engine's parsed description and flow items, which are not filled
  // when the reading failed.
  if (!reading.readable) return;

  check_context context{engine, source, resources, problems, reading.item_entries, -1.0, {}};
  check_references(context);
  check_resources(context);
  check_scripts(context);
  check_assets(context, options.verbose);
  check_shaders(context);
  if (options.web) check_web_shaders(context, options.translations);
  check_time_line(context);
  check_sync(context);
  check_spectrum(context);
}

void report_stop(const char* reason, problem_list& problems) {
  check_problem problem;
  problem.where.file = core_texts::description_name;
  problem.message = std::string(check_texts::check_stopped) + reason;
  problems.add(problem);
}

}  // namespace

// The player's parts log what they do on standard output; a check writes
// nothing but its report.
void check_demo(const check_options& options, problem_list& problems) {
  // Declared outside the try block, so output is still silenced while the handler runs and is
  // restored only on return.
  const quiet_output quiet;
  try {
    check_everything(options, problems);
  } catch (const std::exception& error) {
    report_stop(error.what(), problems);
  }
}

void check_description_text(const char* data, std::size_t size, problem_list& problems) {
  const quiet_output quiet;
  try {
    demo_engine engine;
    source_map lines;
    const std::string text(data, size);
    // One more than the number of line feeds: "a\nb" gives 2, an empty text gives 1, and "a\n"
    // gives 2 because the empty line after the last feed counts too. The loop then maps each line
    // to itself, since this text has no includes expanded.
    const auto line_count = std::count(text.begin(), text.end(), '\n') + 1;
    for (std::int32_t line = 1; line <= line_count; ++line)
      lines.add_line(core_texts::description_name, line);
    description_source source;
    check_description(text, lines, engine, source, problems);
  } catch (const std::exception& error) {
    report_stop(error.what(), problems);
  }
}

bool check_loose_description(problem_list& problems) {
  const quiet_output quiet;
  try {
    demo_engine engine;
    // Must be set before open_files so that it is in force when the files are opened.
    engine.loose_files_only = true;
    engine.open_files();
    const resource_probe resources(engine.files());
    description_source source;
    return read_description(engine, resources, source, problems).readable;
  } catch (const std::exception& error) {
    report_stop(error.what(), problems);
    return false;
  }
}
