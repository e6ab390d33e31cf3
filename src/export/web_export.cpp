/*
 * Runs the export as a row of steps, each of which can end it with status 1: find the runtime, see
 * that the output folder is usable, check the demo, collect its entries, then write. The check
 * fills `translations`, which demo_entries then takes to replace the shaders concerned. The output
 * folder is not touched until the entries are complete, so a demo with errors leaves no trace
 * there.
 */
#include "export/web_export.h"

#include <filesystem>
#include <vector>

#include "check/demo_checker.h"
#include "check/problem_list.h"
#include "check/problem_report.h"
#include "export/demo_pack.h"
#include "export/export_folder.h"
#include "export/export_texts.h"
#include "export/web_runtime.h"

namespace fs = std::filesystem;

namespace {

int fail(std::ostream& err, const std::string& message) {
  err << export_texts::prefix << message << std::endl;
  return 1;
}

int no_runtime(std::ostream& err, const web_runtime& runtime) {
  err << export_texts::prefix << export_texts::no_runtime << '\n';
  for (const std::string& place : runtime.searched) err << export_texts::looked_in << place << '\n';
  err << export_texts::prefix << export_texts::no_runtime_hint << std::endl;
  return 1;
}

// The check, with the shaders for WebGL 2: its report is written when it
// found anything; false when it found an error.
bool check_for_web(web_translations& translations, std::ostream& out) {
  problem_list problems;
  check_options options;
  options.web = true;
  options.translations = &translations;
  check_demo(options, problems);
  // Warnings alone are reported but do not stop the export.
  if (problems.errors() > 0 || problems.warnings() > 0) write_text_report(problems, out);
  return problems.errors() == 0;
}

// A size that cannot be read counts as 0: it is only for the summary, and the files are in place
// by then.
std::uint64_t size_of(const fs::path& path) {
  std::error_code ignored;
  const std::uintmax_t size = fs::file_size(path, ignored);
  return ignored ? 0 : size;
}

}  // namespace

int export_web(const web_export_request& request, std::ostream& out, std::ostream& err) {
  const fs::path out_folder = fs::path(request.out_folder).lexically_normal();
  const web_runtime runtime = find_web_runtime(request.program);
  if (runtime.folder.empty()) return no_runtime(err, runtime);
  // From open on, an early return below lets this object's destructor remove what was written.
  export_folder folder(out_folder);
  std::string reason;
  // Asked before the check so that a bad folder is refused at once; open asks again, since the
  // folder may have changed by then.
  if (!folder.usable(reason)) return fail(err, reason);

  web_translations translations;
  if (!check_for_web(translations, out))
    return fail(err, export_texts::has_errors + out_folder.string());
  std::vector<archive_source> entries;
  if (!demo_entries(out_folder, translations, entries, reason)) return fail(err, reason);

  if (!folder.open(reason)) return fail(err, reason);
  for (const std::string& name : runtime.files)
    if (!folder.add_copy(fs::path(runtime.folder) / name, name, reason)) return fail(err, reason);
  // finish runs only when the archive was written, and no step after it returns a failure.
  if (!folder.add_archive(export_texts::archive_name, entries, reason) || !folder.finish(reason))
    return fail(err, reason);

  std::uint64_t bytes = 0;
  for (const std::string& name : folder.names()) {
    const fs::path path = out_folder / name;
    bytes += size_of(path);
    out << export_texts::wrote << path.string() << " (" << size_of(path) << " bytes)\n";
  }
  out << export_texts::exported << request.demo_folder << export_texts::exported_to
      << out_folder.string() << export_texts::exported_files << folder.names().size()
      << export_texts::exported_files_end << bytes << " bytes, " << translations.size()
      << export_texts::exported_shaders << std::endl;
  return 0;
}
