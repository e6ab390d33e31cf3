// `kestrune export-web` and `kestrune check --web` end to end: the real
// binary on the demos of tests/web/demos (a shader with implicit int-to-float
// conversions, one with `double`), Debian's glslangValidator and spirv-cross
// doing the translation, and a stand-in runtime folder where the web
// player's files would be. Run under scripts/with-display, so that the
// check also compiles every shader natively.

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "e2e/e2e_support.h"
#include "resources/archive_entry.h"
#include "resources/archive_reader.h"
#include "resources/archive_writer.h"

namespace fs = std::filesystem;

namespace {

// The paths come from the build's own definitions, so the tests do not depend on the folder they
// are started in.
const fs::path source_dir = KESTRUNE_SOURCE_DIR;
const fs::path implicit_demo = source_dir / "tests/web/demos/implicit";
const fs::path double_demo = source_dir / "tests/web/demos/double";
const std::string program = std::string(KESTRUNE_BINARY_DIR) + "/kestrune";

// The line `check --web` and `export-web` both print for the demo with `double`; two tests share
// it, so a change of wording is made once.
const char* const double_line =
    "data/shaders/precise.fs:9: error: not GLSL ES 3.00 for WebGL 2: 'double' : Reserved word. "
    "(no translation: FP64 not supported in ES profile.)\n";

std::string read_file(const fs::path& path) {
  // Binary mode keeps line ends as they are, so texts can be compared byte for byte. A file that
  // cannot be opened reads as an empty string.
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void write_file(const fs::path& path, const std::string& text) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << text;
}

// The web player's files, with a text that tells each copy apart, and a
// demo.dat of its own that is not the exported demo's.
const std::vector<std::string> runtime_names = {"index.html", "kestrune.js", "kestrune.wasm",
                                                "web_page.js"};
void write_runtime(const fs::path& folder) {
  for (const std::string& name : runtime_names) write_file(folder / name, "runtime " + name + "\n");
  write_file(folder / "demo.dat", "not the exported demo");
}

// status stays -1 when the shell could not be started or the command did not exit normally, so it
// equals neither of the codes the tests expect, 0 and 1.
struct run_result {
  std::string out;
  std::string err;
  int status = -1;
};

// `arguments` are quoted for the shell; `environment` is put before them.
run_result run(const std::string& binary, const std::vector<std::string>& arguments,
               const std::string& environment, const fs::path& err_file) {
  // Nothing is put between the two parts, so a non-empty `environment` must end in a space. It may
  // be assignments or a command prefix such as "env -u DISPLAY ". Arguments are wrapped in plain
  // single quotes and so must not contain one.
  std::string command = environment + "'" + binary + "'";
  for (const std::string& argument : arguments) command += " '" + argument + "'";
  // popen hands back standard output alone; sending standard error to a file keeps the two apart,
  // so that tests can check which stream a message went to.
  command += " 2>'" + err_file.string() + "'";
  run_result result;
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return result;
  char buffer[4096];
  std::size_t got = 0;
  while ((got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) result.out.append(buffer, got);
  // pclose waits for the command to end, so the error file is complete when it is read below.
  const int status = pclose(pipe);
  result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  result.err = read_file(err_file);
  return result;
}

std::map<std::string, std::string> archive_texts(const fs::path& path) {
  std::vector<archive_entry> entries;
  std::string reason;
  std::map<std::string, std::string> texts;
  // An archive that cannot be read gives an empty map, and the failure shows in the caller's
  // checks of names, size or content.
  if (read_archive(path.string(), archive_content::inflated, entries, reason) !=
      archive_status::loaded)
    return texts;
  for (const archive_entry& entry : entries)
    texts[entry.name] = std::string(reinterpret_cast<const char*>(entry.data.get()),
                                    entry.uncompressed_size);
  return texts;
}

// Looks at the top level only. A set makes the comparison independent of the order in which the
// folder is listed.
std::set<std::string> names_in(const fs::path& folder) {
  std::set<std::string> names;
  for (const fs::directory_entry& entry : fs::directory_iterator(folder))
    names.insert(entry.path().filename().string());
  return names;
}

class export_web : public testing::Test {
protected:
  // CTest runs each test as a process of its own, side by side.
  export_web() : work(testing::UnitTest::GetInstance()->current_test_info()->name()) {
    write_runtime(runtime());
  }
  fs::path runtime() const { return work.path() / "runtime"; }
  // Only a path: the fixture does not create it, because whether the folder exists before an
  // export is part of what the tests vary.
  fs::path out() const { return work.path() / "site"; }
  std::string with_runtime() const {
    // The space at the end separates the assignment from the program that run() puts after it.
    return "KESTRUNE_WEB_RUNTIME='" + runtime().string() + "' ";
  }
  run_result export_demo(const fs::path& demo, const fs::path& to) const {
    // Both helpers write to the same err.txt, which the shell empties at each run, so a result's
    // `err` holds that run's messages alone.
    return run(program, {"export-web", demo.string(), to.string()}, with_runtime(),
               work.path() / "err.txt");
  }
  run_result check(const fs::path& demo, const std::vector<std::string>& options) const {
    std::vector<std::string> arguments = {"check", demo.string()};
    arguments.insert(arguments.end(), options.begin(), options.end());
    // No environment is added, so the check sees the display the test itself was started with.
    return run(program, arguments, "", work.path() / "err.txt");
  }
  e2e::temp_folder work;
};

}  // namespace

TEST_F(export_web, check_web_passes_implicit_conversions_and_fails_double_at_its_line) {
  // One row per run. The demo with `double` appears twice, with and without --web, so that the
  // option is the only thing that differs between failing and passing.
  struct check_case {
    fs::path demo;
    std::vector<std::string> options;
    std::string expected;
    int status;
  };
  const check_case cases[] = {
      {implicit_demo, {"--web"}, "0 errors, 0 warnings\n", 0},
      {double_demo, {"--web"}, std::string(double_line) + "1 error, 0 warnings\n", 1},
      // Desktop GLSL has double: only --web asks about WebGL 2.
      {double_demo, {}, "0 errors, 0 warnings\n", 0},
      {source_dir / "examples/showcase", {"--web"}, "0 errors, 0 warnings\n", 0},
  };
  for (const check_case& entry : cases) {
    const run_result result = check(entry.demo, entry.options);
    // The whole output is compared, so an extra message fails the row as well; the demo's path is
    // printed to name the row.
    EXPECT_EQ(result.out, entry.expected) << entry.demo;
    EXPECT_EQ(result.status, entry.status) << entry.demo;
  }
}

TEST_F(export_web, check_web_says_a_native_compile_error_once) {
  const fs::path demo = work.path() / "demo";
  // A copy, because the shader is overwritten next and the demo in the source tree serves the
  // other tests.
  fs::copy(implicit_demo, demo, fs::copy_options::recursive);
  write_file(demo / "data/shaders/orange.fs",
             "#version 420 core\nout vec4 outColor;\nvoid main() {\n  outColor = vec4(1.0) +;\n}\n");
  // With a display the native compiler has said it; the web check adds nothing.
  run_result result = check(demo, {"--web"});
  // The broken statement is the fourth line of the text written above, hence the 4 in the message.
  // The count of one error shows that the same fault was not reported a second time by the web
  // check.
  EXPECT_EQ(result.out,
            "data/shaders/orange.fs:4:24: error: syntax error, unexpected ';'\n"
            "1 error, 0 warnings\n");
  EXPECT_EQ(result.status, 1);
  // Without one, the web check's tools are the only compiler to say it.
  result = run(program, {"check", demo.string(), "--web"}, "env -u DISPLAY -u WAYLAND_DISPLAY ",
               work.path() / "err.txt");
  // Both variables are removed so that neither X11 nor Wayland offers a display. The skipped
  // native compile is then a warning of its own, and the single error comes from the web tools,
  // which give a line but no column.
  EXPECT_EQ(result.out,
            "data/demo.json: warning: shaders were not compiled: no display; run it with one, "
            "e.g. scripts/with-display kestrune check DIR\n"
            "data/shaders/orange.fs:4: error: not GLSL ES 3.00 for WebGL 2: '' :  syntax error, "
            "unexpected SEMICOLON (no translation: glslangValidator's GLSL 4.20 error: '' :  "
            "syntax error, unexpected SEMICOLON)\n"
            "1 error, 1 warning\n");
  EXPECT_EQ(result.status, 1);
}

TEST_F(export_web, writes_the_runtime_and_the_demo_with_its_translated_shader) {
  const run_result result = export_demo(implicit_demo, out());
  // Stops the test here on failure, since what follows reads the exported files; both streams are
  // printed to explain it.
  ASSERT_EQ(result.status, 0) << result.out << result.err;
  EXPECT_EQ(result.err, "");
  EXPECT_NE(result.out.find("1 shader(s) translated for WebGL 2"), std::string::npos) << result.out;

  // The expected listing is the runtime's files plus one demo.dat. The runtime folder has a
  // demo.dat too, so the name alone does not show which one was written; unpacking it below does.
  std::set<std::string> expected(runtime_names.begin(), runtime_names.end());
  expected.insert("demo.dat");
  EXPECT_EQ(names_in(out()), expected);  // no temporary file left, the runtime's demo.dat not copied
  for (const std::string& name : runtime_names)
    EXPECT_EQ(read_file(out() / name), "runtime " + name + "\n");

  const std::map<std::string, std::string> packed = archive_texts(out() / "demo.dat");
  std::set<std::string> names;
  for (const auto& [name, text] : packed) names.insert(name);
  // Compared as a whole set, so a file too many in the archive fails as surely as one too few.
  EXPECT_EQ(names, (std::set<std::string>{"data/base3.vs", "data/demo.json", "data/shaders/common.glsl",
                                          "data/shaders/orange.fs", "data/silence.mp3"}));
  // Only the shader the rewrite cannot make ES is replaced, by a text the
  // web player compiles as it is, the uniforms under their own names.
  const std::string& translated = packed.at("data/shaders/orange.fs");
  // rfind with position 0 can match only at the very start, so a result of 0 means "begins with".
  // GLSL wants #version before anything else but comments and white space.
  EXPECT_EQ(translated.rfind("#version 300 es\n", 0), 0u) << translated;
  // The player sets uniforms by name, so a translation that renamed iTime would compile and yet
  // not receive the time.
  EXPECT_NE(translated.find("uniform highp float iTime;"), std::string::npos) << translated;
  EXPECT_NE(translated.find("out highp vec4 outColor;"), std::string::npos) << translated;
  for (const char* name : {"data/base3.vs", "data/demo.json", "data/silence.mp3"})
    EXPECT_EQ(packed.at(name), read_file(implicit_demo / name)) << name;
}

TEST_F(export_web, an_untranslatable_shader_fails_at_its_line_with_nothing_written) {
  const run_result result = export_demo(double_demo, out());
  EXPECT_EQ(result.status, 1);
  // The same text that `check --web` prints for this demo, on standard output; the refusal itself
  // goes to standard error.
  EXPECT_EQ(result.out, std::string(double_line) + "1 error, 0 warnings\n");
  EXPECT_EQ(result.err, "kestrune export-web: the demo has errors; nothing was written to " +
                            out().string() + "\n");
  // Not even an empty folder may be left behind.
  EXPECT_FALSE(fs::exists(out()));
}

TEST_F(export_web, refuses_a_folder_it_did_not_make_and_leaves_it_as_it_was) {
  // Has the name of a runtime file, so an export that went ahead would overwrite it.
  write_file(out() / "index.html", "someone else's page");
  run_result result = export_demo(implicit_demo, out());
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.err, "kestrune export-web: " + out().string() +
                            " is not empty: export-web writes only into a new or an empty folder, "
                            "so that it never overwrites a file it did not make\n");
  // Names and content are both checked: the first shows that nothing was added, the second that
  // the page was not replaced.
  EXPECT_EQ(names_in(out()), std::set<std::string>{"index.html"});
  EXPECT_EQ(read_file(out() / "index.html"), "someone else's page");

  // A path that exists as a plain file gets a message of its own, and the file has to keep its
  // content.
  const fs::path file = work.path() / "a-file";
  write_file(file, "x");
  result = export_demo(implicit_demo, file);
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.err, "kestrune export-web: " + file.string() + " exists and is not a folder\n");
  EXPECT_EQ(read_file(file), "x");

  // An empty folder is filled.
  fs::remove_all(out());
  // Removed and made again, the folder exists but is empty: the case between a new folder and the
  // refused one.
  fs::create_directories(out());
  result = export_demo(implicit_demo, out());
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_TRUE(fs::exists(out() / "demo.dat"));
}

TEST_F(export_web, an_output_folder_inside_the_demo_is_not_packed) {
  const fs::path demo = work.path() / "demo";
  fs::copy(implicit_demo, demo, fs::copy_options::recursive);
  // The output lies within the tree being packed, so an export that took in everything it found
  // there would pack its own result.
  const fs::path inside = demo / "site";
  ASSERT_EQ(export_demo(demo, inside).status, 0);
  const std::map<std::string, std::string> packed = archive_texts(inside / "demo.dat");
  // The five files of the copied demo. The loop after it names the offending entry if one from the
  // output folder slipped in.
  EXPECT_EQ(packed.size(), 5u);
  for (const auto& [name, text] : packed) EXPECT_NE(name.rfind("site/", 0), 0u) << name;
}

TEST_F(export_web, a_packed_demo_is_exported_from_its_archive) {
  const fs::path demo = work.path() / "packed";
  // Packs the same five files under the names they have in the folder, so the export can be held
  // to the same result as one from loose files.
  std::vector<archive_source> entries;
  for (const char* name : {"data/base3.vs", "data/demo.json", "data/shaders/common.glsl",
                           "data/shaders/orange.fs", "data/silence.mp3"}) {
    const std::string text = read_file(implicit_demo / name);
    entries.push_back(archive_source{name, {text.begin(), text.end()}});
  }
  std::string error;
  fs::create_directories(demo);
  // Without a valid archive the rest would test something else, so a failure to write it ends the
  // test.
  ASSERT_TRUE(write_archive((demo / "demo.dat").string(), entries, error)) << error;
  // A loose file beside a valid archive is not the demo's.
  write_file(demo / "notes.txt", "not packed");

  const run_result result = export_demo(demo, out());
  ASSERT_EQ(result.status, 0) << result.out << result.err;
  const std::map<std::string, std::string> packed = archive_texts(out() / "demo.dat");
  EXPECT_EQ(packed.size(), 5u);
  EXPECT_EQ(packed.count("notes.txt"), 0u);
  // The shader went into the archive as it stands in the demo; finding the ES version here shows
  // that translation also happens for a demo read from an archive.
  EXPECT_EQ(packed.at("data/shaders/orange.fs").rfind("#version 300 es\n", 0), 0u);
}

TEST_F(export_web, finds_the_installed_runtime_beside_the_program_or_names_where_it_looked) {
  // An installed layout: PREFIX/bin/kestrune and PREFIX/share/kestrune/web.
  const fs::path prefix = work.path() / "prefix";
  fs::create_directories(prefix / "bin");
  // A copy rather than a run from the build folder, because the runtime is looked for relative to
  // where the program lies.
  fs::copy_file(program, prefix / "bin/kestrune");
  const std::string installed = (prefix / "bin/kestrune").string();
  const fs::path err = work.path() / "err.txt";
  // The variable is removed from the inherited environment; if it were set, the folders beside the
  // program would not be searched.
  run_result result = run(installed, {"export-web", implicit_demo.string(), out().string()},
                          "env -u KESTRUNE_WEB_RUNTIME ", err);
  EXPECT_EQ(result.status, 1);
  // Both places are listed in the order they are tried, and both derive from the folder above bin.
  EXPECT_EQ(result.err,
            "kestrune export-web: no web player runtime (index.html, kestrune.js, kestrune.wasm) "
            "found; looked in:\n  " +
                (prefix / "share/kestrune/web").string() + "\n  " +
                (prefix / "build-web/web").string() +
                "\nkestrune export-web: build it with 'make web', install the Debian package, or "
                "set KESTRUNE_WEB_RUNTIME to its folder\n");
  EXPECT_FALSE(fs::exists(out()));

  // Filling the first of the two places is enough. The same command then succeeds with the same
  // output folder, which the failed run did not create.
  write_runtime(prefix / "share/kestrune/web");
  result = run(installed, {"export-web", implicit_demo.string(), out().string()},
               "env -u KESTRUNE_WEB_RUNTIME ", err);
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(read_file(out() / "kestrune.js"), "runtime kestrune.js\n");

  // A runtime named on purpose is the only one looked for.
  result = run(installed, {"export-web", implicit_demo.string(), (work.path() / "two").string()},
               "KESTRUNE_WEB_RUNTIME='" + (work.path() / "none").string() + "' ", err);
  // The installed folder filled above still has a runtime, so the failure shows that there is no
  // falling back to it.
  EXPECT_EQ(result.status, 1);
  // The expected text runs from "looked in:" to the start of the next message, so it matches only
  // if the named folder is the single entry in the list.
  EXPECT_NE(result.err.find("looked in:\n  KESTRUNE_WEB_RUNTIME=" + (work.path() / "none").string() +
                            "\nkestrune"),
            std::string::npos)
      << result.err;
}
