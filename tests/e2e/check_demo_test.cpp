// `kestrune check` end to end: the real binary over small broken demos
// written into temporary folders, each with the exact report expected, the
// showcase loose and packed, and the JSON report read back with jsoncpp.
// Run under scripts/with-display, so that every shader is compiled.

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <json/json.h>

#include "resources/archive_writer.h"

namespace fs = std::filesystem;

namespace {

// Builds a throwaway demo folder for each test, runs the checker in it through a shell and
// compares its standard output and exit status with fixed text. A table row goes through
// write_demo, which lays the row's files over a common base and sends each one to disk or into an
// archive, then run_check, which returns what the process printed. The same steps serve the
// separate tests for smoothing, JSON, verbose output and a run with no display, some of which
// borrow a row of the table. Constants at file scope are initialised from top to bottom, so the
// paths, markers and shader text must stay above the tables built from them.
const fs::path source_dir = KESTRUNE_SOURCE_DIR;
const fs::path showcase = source_dir / "examples/showcase";
// A file whose text starts with this is a copy of that repository file.
const std::string copy_of = "@copy ";
// A file with this text is not written at all.
const std::string no_file = "@none";

// Declares and reads iTime and no other uniform, so it adds no line of its own to a report. A row
// whose subject is something else can use it without changing its expected text.
const char* const good_shader =
    "#version 420 core\nuniform float iTime;\nout vec4 outColor;\n"
    "void main() { outColor = vec4(iTime); }\n";

// Every demo of the table starts from these files.
const std::map<std::string, std::string> base_files = {
    {"data/base3.vs", copy_of + "examples/showcase/data/base3.vs"},
    {"data/m.mp3", copy_of + "tests/data/audio/tinytag-silence-22khz-mono-1s.mp3"},
    {"data/a.fs", good_shader},
};

// Rows are written as brace lists, so the order of the fields is part of the table's format: a new
// field in the middle would shift the values of every row. Only the name, the files and the packed
// list shape the demo on disk; the last two fields are what the run is compared with.
struct demo_case {
  const char* name;
  std::map<std::string, std::string> files;  // added to (or replacing) the base files
  // Names listed here must also be in the base files or in the row's own files, because write_demo
  // walks the merged files and looks each one up in this list. A name found in neither has no
  // effect.
  std::vector<std::string> packed;           // these go into demo.dat, not on disk
  const char* expected;                      // the whole report
  // Exit status of the checker: in this table it is 1 when the report counts at least one error,
  // and 0 when it holds warnings alone.
  int status;
};

// Reads the whole file in binary mode, so images, music and shaders keep their exact bytes, zeros
// included. A file that cannot be opened gives an empty string and no failure here, so a mistyped
// path shows up later, as a difference in the report.
std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Turns a table entry into the bytes to write. "@copy tests/data/pngsuite/basn2c08.png" loses its
// first 6 characters and the rest is read relative to the source folder; other text is returned
// unchanged. The marker for a file that is not written gets no special treatment here, so the
// caller must test for it first.
std::string content_of(const std::string& text) {
  // The comparison stops at the end of a text shorter than the marker and then reports a
  // difference, so short and empty entries come back as they are.
  if (text.compare(0, copy_of.size(), copy_of) != 0) return text;
  return read_file(source_dir / text.substr(copy_of.size()));
}

// Owns one folder under the system's temporary directory from construction to destruction. Hand it
// on by reference: the destructor of a copy would delete the folder while the first object still
// uses it. The path depends on the label alone, so two objects alive at the same time need
// different labels.
class demo_folder {
public:
  explicit demo_folder(const std::string& label)
      : path_(fs::temp_directory_path() / ("kestrune-check-" + label)) {
    // A run that was cut short may have left this folder behind. Its old files, a demo.dat above
    // all, would change the next report, so the folder is emptied before it is created. Removing a
    // folder that does not exist does nothing.
    fs::remove_all(path_);
    fs::create_directories(path_);
  }
  // Also runs when a failed ASSERT leaves the test early, so a failing test does not keep its
  // folder for inspection.
  ~demo_folder() { fs::remove_all(path_); }
  const fs::path& path() const { return path_; }

  // Takes a name relative to the folder, such as "data/fx/b.fs", creates the folders on the way
  // and replaces a file that is already there.
  void write(const std::string& name, const std::string& text) const {
    fs::create_directories((path_ / name).parent_path());
    // The stream is a temporary that closes at the end of this statement, so the bytes are on disk
    // before the checker starts. The text is written by its length and not up to a zero byte,
    // which the binary sync tracks of the table rely on.
    std::ofstream(path_ / name, std::ios::binary) << text;
  }
  // Writes the entries to demo.dat at the root of the folder, where the checker looks for an
  // archive. The writer's error text is dropped and callers get only success or failure, so they
  // have to assert on the result.
  bool pack(const std::vector<archive_source>& entries) const {
    std::string error;
    return write_archive((path_ / "demo.dat").string(), entries, error);
  }

private:
  fs::path path_;
};

struct check_run {
  std::string out;
  // Keeps this value when the pipe could not be opened or the shell did not exit normally. It
  // matches neither 0 nor 1, the statuses the tests expect.
  int status = -1;
};

// Runs the checker through the shell and collects its standard output; standard error is not
// captured and goes wherever the test's own does. Options and environment are pasted into the
// command as they are, so options must begin with a space, as in " --json", and environment must
// end with one.
check_run run_check(const fs::path& folder, const std::string& options = "",
                    const std::string& environment = "") {
  // The single quotes keep a path with spaces in one piece, but a path that itself contains a
  // single quote would break the command. With an environment argument the line reads: env -u
  // DISPLAY -u WAYLAND_DISPLAY '.../kestrune' check '.../kestrune-check-no-display'.
  const std::string command = environment + "'" + KESTRUNE_BINARY_DIR + "/kestrune' check '" +
                              folder.string() + "'" + options;
  check_run run;
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return run;
  char buffer[4096];
  std::size_t got = 0;
  while ((got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) run.out.append(buffer, got);
  // Closing waits for the process to end and gives its status. The output is read to its end
  // first, so a long report cannot fill the pipe and leave the checker blocked on a write.
  const int status = pclose(pipe);
  // The wait status is not the exit code itself and has to be unpacked. A shell ended by a signal
  // gives -1; a shell that outlives a killed checker reports 128 plus the signal number instead.
  // Neither can pass for an expected 0 or 1.
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}

// Returns nothing because ASSERT_TRUE can only be used in a void function. A failed assertion ends
// this function and marks the test as failed, but the calling test still goes on to its next line.
void write_demo(const demo_folder& folder, const demo_case& demo) {
  std::map<std::string, std::string> files = base_files;
  // Assignment, not insertion: a row's "data/a.fs" has to replace the base shader, and insert
  // would keep the old text.
  for (const auto& [name, text] : demo.files) files[name] = text;
  std::vector<archive_source> packed;
  for (const auto& [name, text] : files) {
    // Lets a row take away a base file, as the one without "data/base3.vs" does. The test must
    // come before content_of, which would return the marker as ordinary text and have it written
    // to the file.
    if (text == no_file) continue;
    const std::string content = content_of(text);
    bool in_archive = false;
    for (const std::string& packed_name : demo.packed) in_archive |= packed_name == name;
    // Each file goes to one place, the archive or the disk. In archive_hides_a_loose_file the
    // description, the vertex shader and the music are packed while "data/a.fs" stays loose, which
    // is the situation that row's report describes.
    if (in_archive) {
      packed.push_back(archive_source{name, {content.begin(), content.end()}});
    } else {
      folder.write(name, content);
    }
  }
  // Without this test every demo would get an archive, if an empty one, and the checker would no
  // longer be looking at plain loose files. A row may also supply its own "demo.dat" as an
  // ordinary file, as invalid_archive_means_loose_files does; it must then leave the packed list
  // empty, or that file would be overwritten.
  if (!packed.empty()) {
    ASSERT_TRUE(folder.pack(packed));
  }
}

// The showcase's files, by resource name.
std::vector<archive_source> showcase_files() {
  std::vector<archive_source> files;
  for (const fs::directory_entry& entry : fs::recursive_directory_iterator(showcase / "data")) {
    // The recursive walk also yields the folders themselves, which have no bytes to pack; the
    // archive takes just the files, each under its full name.
    if (!entry.is_regular_file()) continue;
    const std::string text = read_file(entry.path());
    // The name is taken relative to the showcase and not to its data folder, so it keeps the
    // "data/" prefix that descriptions use, as in "data/base3.vs". The generic form has forward
    // slashes on every platform.
    files.push_back(archive_source{fs::relative(entry.path(), showcase).generic_string(),
                                   {text.begin(), text.end()}});
  }
  return files;
}

// A silent 16-bit PCM WAV file of `channels` channels: libsndfile decodes
// any count, the player's audio device does not.
std::string silent_wav(int channels, int rate, int frames) {
  std::string bytes;
  // Appends the lowest bytes of a value, least significant first, as WAV requires whatever the
  // byte order of the machine. For example, 8000 is 0x1f40, so put(8000, 4) appends 40 1f 00 00.
  const auto put = [&bytes](std::uint32_t value, int size) {
    for (int i = 0; i < size; ++i) bytes += static_cast<char>((value >> (8 * i)) & 0xff);
  };
  // Bytes in one frame: two for the 16-bit sample of each channel. The table's file has 10
  // channels, so a block is 20 bytes and 8000 frames take 160000 bytes, one second at 8000 Hz.
  const std::uint32_t block = 2u * static_cast<std::uint32_t>(channels);
  const std::uint32_t data_size = block * static_cast<std::uint32_t>(frames);
  bytes += "RIFF";
  // The RIFF size leaves out its own 8-byte header. What remains before the samples is 4 bytes of
  // "WAVE", 8 + 16 of the format chunk and 8 of the data chunk's header, 36 in all; the table's
  // file stores 160036.
  put(36 + data_size, 4);
  bytes += "WAVEfmt ";
  // Length of the format chunk's body, which must equal the sum of the six fields that follow: 2 +
  // 2 + 4 + 4 + 2 + 2.
  put(16, 4);
  put(1, 2);  // PCM
  put(static_cast<std::uint32_t>(channels), 2);
  put(static_cast<std::uint32_t>(rate), 4);
  // Bytes per second, rate times block: 8000 * 20 = 160000 for the table's file. It has to agree
  // with the rate and the block size stored beside it.
  put(static_cast<std::uint32_t>(rate) * block, 4);
  put(block, 2);
  put(16, 2);
  bytes += "data";
  put(data_size, 4);
  // Zero is silence for signed 16-bit samples. The size is always even because a block is, so the
  // chunk needs no padding byte.
  bytes.append(data_size, '\0');
  return bytes;
}

// Failures name the case, not its bytes.
void PrintTo(const demo_case& demo, std::ostream* out) { *out << demo.name; }

// Carries no state of its own; it exists so that TEST_P can receive one row of the table per test.
class check_table : public testing::TestWithParam<demo_case> {};

}  // namespace

// Compares the whole output and not just parts of it, so an extra problem, a changed order or a
// wrong count fails as surely as a lost line. Both checks are EXPECT, so a wrong report does not
// hide a wrong status.
TEST_P(check_table, reports_every_problem_at_its_place) {
  const demo_case& demo = GetParam();
  // The row's name labels the folder, so names must differ from each other and from the labels of
  // the other tests for runs to stay apart when tests are run in parallel.
  const demo_folder folder(demo.name);
  write_demo(folder, demo);
  const check_run run = run_check(folder.path());
  EXPECT_EQ(run.out, demo.expected);
  EXPECT_EQ(run.status, demo.status);
}

// Reports list problems by file, then line, then column, all counted from 1 in the written file,
// not in this source: \" is one character there. In "  \"sync\": { \"bpm\": 0" the key "sync"
// begins at column 3 and the 0 stands at column 20, hence 3:20. Editing a description therefore
// moves the positions expected below it. Each name is also a test name, so it must be unique and
// made of letters, digits and underscores.
const demo_case check_cases[] = {
    {"syntax_error_at_the_authors_column",
     {{"data/demo.json",
       "// single quotes and comments, as the player reads them\n"
       "{ 'configuration': { 'onLoad': 'print(\"it\\'s\");' },\n"
       "  'assets': { 'music': [ { 'ref': 'm', 'path': 'data/m.mp3' } ] }\n"
       "  'flow': [] }\n"}},
     {},
     "data/demo.json:4:3: error: not valid JSON: Missing ',' or '}' in object declaration\n"
     "1 error, 0 warnings\n",
     1},
    {"description_that_is_not_an_object",
     {{"data/demo.json", "[ 'configuration' ]\n"}},
     {},
     "data/demo.json:1:1: error: must be an object, not an array\n"
     "1 error, 0 warnings\n",
     1},
    {"missing_description", {{"data/demo.json", no_file}}, {},
     "data/demo.json: error: \"data/demo.json\" does not exist\n"
     "1 error, 0 warnings\n",
     1},
    {"sync_block_problems_at_their_keys",
     {{"data/demo.json",
       "{ \"configuration\": { \"defaultMusic\": \"m\" },\n"
       "  \"assets\": { \"music\": [ { \"ref\": \"m\", \"path\": \"data/m.mp3\" } ] },\n"
       "  \"sync\": { \"bpm\": 0, \"rowsPerBeat\": 4, \"path\": \"data/sync/d\",\n"
       "            \"tracks\": [ \"cam:x\", \"cam.x\", 3 ] },\n"
       "  \"flow\": [ { \"start\": 0, \"end\": 1, \"effect\": \"single_shader\", \"src\": \"data/a.fs\" } ] }\n"}},
     {},
     "data/demo.json:3:20: error: sync.bpm: \"bpm\" must be a positive number\n"
     "data/demo.json:4:34: error: sync.tracks[1]: tracks \"cam:x\" and \"cam.x\" are both \"cam_x\" in shaders\n"
     "data/demo.json:4:43: error: sync.tracks[2]: a track name must be a non-empty string\n"
     "3 errors, 0 warnings\n",
     1},
    {"sync_track_files_and_uniforms_no_track_sets",
     {{"data/demo.json",
       "{ \"configuration\": { \"defaultMusic\": \"m\" },\n"
       "  \"assets\": { \"music\": [ { \"ref\": \"m\", \"path\": \"data/m.mp3\" } ] },\n"
       "  \"sync\": { \"rowsPerSecond\": 8, \"path\": \"data/sync/d\", \"tracks\": [ \"fade\", \"cam:x\", \"gone\" ] },\n"
       "  \"flow\": [ { \"start\": 0, \"end\": 1, \"effect\": \"single_shader\", \"src\": \"data/a.fs\" } ] }\n"},
      {"data/a.fs",
       "#version 420 core\nuniform float iTime;\nuniform float fade;\nuniform  float cam_y ;\nout vec4 outColor;\n"
       "void main() { outColor = vec4(iTime + fade + cam_y); }\n"},
      // One key (row 0, value 1.0, step), and a file that announces two keys but holds none.
      {"data/sync/d_fade.track", std::string("\x01\0\0\0\0\0\0\0\0\0\x80\x3f\0", 13)},
      {"data/sync/d_cam-3Ax.track", std::string("\x02\0\0\0", 4)}},
     {},
     "data/a.fs:4: warning: uniform float \"cam_y\" is not a declared sync track (nor \"iTime\"); nothing sets it, "
     "so it stays 0\n"
     "data/demo.json:3:85: warning: sync.tracks[2]: \"data/sync/d_gone.track\" does not exist; the track has no keys "
     "and its value is 0\n"
     "data/sync/d_cam-3Ax.track: error: damaged sync track: the file announces 2 keys but is 4 bytes long (4 + 9 "
     "bytes per key expected)\n"
     "1 error, 2 warnings\n",
     1},
    // Names whose GLSL form no shader can declare play on (scripts read
    // them); "café" is "caf_", one '_' for its one character.
    {"sync_track_names_no_shader_can_declare",
     {{"data/demo.json",
       "{ \"configuration\": { \"defaultMusic\": \"m\" },\n"
       "  \"assets\": { \"music\": [ { \"ref\": \"m\", \"path\": \"data/m.mp3\" } ] },\n"
       "  \"sync\": { \"rowsPerSecond\": 8, \"path\": \"data/sync/d\",\n"
       "            \"tracks\": [ \"gl_x\", \"a__b\", \"smooth\", \"main\", \"7up\", \"caf\\u00e9\" ] },\n"
       "  \"flow\": [ { \"start\": 0, \"end\": 1, \"effect\": \"single_shader\", \"src\": \"data/a.fs\" } ] }\n"},
      {"data/a.fs",
       "#version 420 core\nuniform float iTime;\nuniform float caf_;\nout vec4 outColor;\n"
       "void main() { outColor = vec4(iTime + caf_); }\n"},
      {"data/sync/d_gl_x.track", std::string("\0\0\0\0", 4)},
      {"data/sync/d_a__b.track", std::string("\0\0\0\0", 4)},
      {"data/sync/d_smooth.track", std::string("\0\0\0\0", 4)},
      {"data/sync/d_main.track", std::string("\0\0\0\0", 4)},
      {"data/sync/d_7up.track", std::string("\0\0\0\0", 4)},
      {"data/sync/d_caf-C3-A9.track", std::string("\0\0\0\0", 4)}},
     {},
     "data/demo.json:4:25: warning: sync.tracks[0]: track \"gl_x\" is \"gl_x\" in shaders, which no shader can "
     "declare: GLSL keeps names that start with \"gl_\" for itself\n"
     "data/demo.json:4:33: warning: sync.tracks[1]: track \"a__b\" is \"a__b\" in shaders, which no shader can "
     "declare: GLSL reserves names that contain \"__\" for the driver, which may refuse them\n"
     "data/demo.json:4:41: warning: sync.tracks[2]: track \"smooth\" is \"smooth\" in shaders, which no shader "
     "can declare: it is a word of the GLSL language\n"
     "data/demo.json:4:51: warning: sync.tracks[3]: track \"main\" is \"main\" in shaders, which no shader can "
     "declare: it is the name of every shader's function main\n"
     "data/demo.json:4:59: warning: sync.tracks[4]: track \"7up\" is \"7up\" in shaders, which no shader can "
     "declare: a GLSL name cannot start with a digit\n"
     "0 errors, 5 warnings\n",
     0},
    {"spectrum_sampler_without_music_that_plays",
     {{"data/demo.json",
       "{ \"configuration\": { \"defaultMusic\": \"m\" },\n"
       "  \"assets\": { \"music\": [ { \"ref\": \"m\", \"path\": \"data/m.mp3\" } ] },\n"
       "  \"flow\": [ { \"start\": 0, \"end\": 1, \"effect\": \"single_shader\", \"src\": \"data/a.fs\" },\n"
       "            { \"start\": 1, \"end\": 2, \"effect\": \"single_shader\", \"src\": \"data/b.fs\" } ] }\n"},
      {"data/m.mp3", "not music"},
      {"data/a.fs",
       "#version 420 core\nout vec4 outColor;\nuniform  sampler2D  iSpectrum ;\n"
       "void main() { outColor = texture(iSpectrum, vec2(0.5, 0.25)); }\n"},
      {"data/b.fs", good_shader}},
     {},
     "data/a.fs:3: warning: sampler2D \"iSpectrum\" shows the music's spectrum, but no music plays; it stays "
     "silent\n"
     "data/demo.json:2:48: error: assets.music[0].path: the music does not decode\n"
     "1 error, 1 warning\n",
     1},
    {"every_broken_rule_in_order",
     {{"data/demo.json",
       "{\n"
       "  \"configuration\": { \"nativeScreen\": false, \"width\": 4294967301,\n"
       "                     \"windowed\": \"yes\", \"defaultMusic\": \"m\" },\n"
       "  \"assets\": { \"music\": [ { \"ref\": \"m\", \"path\": \"data/m.mp3\" }, { \"ref\": \"x\", \"path\": 7 } ],\n"
       "              \"textures\": [ 3 ] },\n"
       "  \"flow\": [\n"
       "    { \"start\": 0, \"effect\": \"single_shader\", \"src\": \"data/a.fs\" },\n"
       "    { \"start\": 0, \"end\": 1, \"effect\": \"single_shader\" },\n"
       "    { \"start\": 0, \"end\": 1, \"effect\": \"geometry\", \"vs_src\": \"data/base3.vs\",\n"
       "      \"fs_src\": \"data/a.fs\", \"vertices\": [ { \"xyz\": [0, 0], \"rgb\": [1, 1, 1], \"uv\": [0, \"0\"] } ],\n"
       "      \"elements\": [ 0, 0.5, 0 ] },\n"
       "    { \"start\": 0, \"end\": 1, \"effect\": \"layers\", \"final_vs\": \"data/base3.vs\",\n"
       "      \"layers\": [ { \"vs_src\": \"data/base3.vs\" }, 5 ] },\n"
       "    { \"start\": 0, \"end\": 1, \"effect\": \"Geometry\" },\n"
       "    { \"start\": 1e40, \"end\": 1, \"effect\": \"single_shader\", \"src\": \"data/a.fs\" }\n"
       "  ]\n"
       "}\n"}},
     {},
     "data/demo.json:2:20: error: configuration.height: missing; a number is required\n"
     "data/demo.json:3:34: warning: configuration.windowed: ignored: not a boolean but a string\n"
     "data/demo.json:4:86: error: assets.music[1].path: must be a string, not a number\n"
     "data/demo.json:5:29: error: assets.textures[0]: must be an object, not a number\n"
     "data/demo.json:7:5: error: flow[0].end: missing; a number is required\n"
     "data/demo.json:8:5: error: flow[1].src: missing; a string is required\n"
     "data/demo.json:10:53: error: flow[2].vertices[0].xyz: needs at least 3 numbers\n"
     "data/demo.json:10:89: error: flow[2].vertices[0].uv[1]: must be a number, not a string\n"
     "data/demo.json:11:24: warning: flow[2].elements[1]: 0.5 becomes 0 as a vertex index\n"
     "data/demo.json:12:5: error: flow[3].final_fs: missing; a string is required\n"
     "data/demo.json:13:19: error: flow[3].layers[0].fs_src: missing; a string is required\n"
     "data/demo.json:13:19: error: flow[3].layers[0].vertices: missing; an array is required\n"
     "data/demo.json:13:19: error: flow[3].layers[0].elements: missing; an array is required\n"
     "data/demo.json:13:50: error: flow[3].layers[1]: must be an object, not a number\n"
     "data/demo.json:14:39: warning: flow[4].effect: names no effect kind (\"single_shader\", "
     "\"geometry\" or \"layers\"); the entry is skipped\n"
     "data/demo.json:15:16: warning: flow[5].start: 1e+40 becomes inf as a 32-bit float\n"
     "data/demo.json:15:16: warning: flow[5].start: starts at inf s, after the music has ended "
     "(1.07601 s)\n"
     "data/demo.json:15:29: warning: flow[5].end: ends at 1 s, not after its start at inf s; it is "
     "never shown\n"
     "12 errors, 6 warnings\n",
     1},
    {"references_to_nothing_and_unused_assets",
     {{"data/demo.json",
       "{ \"configuration\": { \"defaultMusic\": \"theme\" },\n"
       "  \"assets\": { \"music\": [ { \"ref\": \"m\", \"path\": \"data/m.mp3\" } ],\n"
       "              \"textures\": [ { \"ref\": \"t\", \"path\": \"data/t.png\" },\n"
       "                            { \"ref\": \"spare\", \"path\": \"data/t.png\" } ] },\n"
       "  \"flow\": [ { \"start\": 0, \"end\": 1, \"effect\": \"single_shader\", \"src\": \"data/a.fs\",\n"
       "              \"textures\": [ { \"ref\": \"t\" }, { \"ref\": \"nothing\" },\n"
       "                            {\"ref\": \"t\"}, {\"ref\": \"t\"}, {\"ref\": \"t\"}, {\"ref\": \"t\"}, {\"ref\": \"t\"},\n"
       "                            {\"ref\": \"t\"}, {\"ref\": \"t\"}, {\"ref\": \"t\"}, {\"ref\": \"t\"}, {\"ref\": \"t\"},\n"
       "                            {\"ref\": \"t\"}, {\"ref\": \"t\"}, {\"ref\": \"t\"}, {\"ref\": \"t\"}, {\"ref\": \"t\"},\n"
       "                            {\"ref\": \"t\"} ] } ] }\n"},
      {"data/t.png", copy_of + "tests/data/pngsuite/basn2c08.png"}},
     {},
     "data/demo.json:1:38: error: configuration.defaultMusic: names no music asset: \"theme\"; "
     "the player stops with \"Invalid Default Music setting\"\n"
     "data/demo.json:2:35: warning: assets.music[0].ref: music asset \"m\" is never used\n"
     "data/demo.json:4:38: warning: assets.textures[1].ref: texture asset \"spare\" is never used\n"
     "data/demo.json:6:27: warning: flow[0].textures: names 17 textures; only the first 16 are used\n"
     "data/demo.json:6:54: warning: flow[0].textures[1].ref: names no texture asset: \"nothing\"; "
     "the texture is dropped\n"
     "1 error, 4 warnings\n",
     1},
    {"missing_files_and_includes",
     {{"data/demo.json",
       "{ \"configuration\": { \"defaultMusic\": \"m\", \"onLoadSrc\": \"data/load.js\" },\n"
       "  \"assets\": { \"music\": [ { \"ref\": \"m\", \"path\": \"data/m.mp3\" } ],\n"
       "              \"textures\": [ { \"ref\": \"t\", \"path\": \"data/gone.png\" } ] },\n"
       "  \"flow\": [ { \"start\": 0, \"end\": 1, \"effect\": \"single_shader\", \"src\": \"data/b.fs\",\n"
       "              \"textures\": [ { \"ref\": \"t\" } ] },\n"
       "            { \"start\": 1, \"end\": 2, \"effect\": \"single_shader\", \"src\": \"data/c.fs\" } ] }\n"},
      {"data/c.fs", "#version 420 core\n#include lib/gone.glsl\nout vec4 outColor;\nvoid main() { outColor = vec4(1.0); }\n"}},
     {},
     "data/c.fs:2: error: included file \"data/lib/gone.glsl\" does not exist\n"
     "data/demo.json:1:56: error: configuration.onLoadSrc: \"data/load.js\" does not exist\n"
     "data/demo.json:3:51: error: assets.textures[0].path: \"data/gone.png\" does not exist\n"
     "data/demo.json:4:71: error: flow[0].src: \"data/b.fs\" does not exist\n"
     "4 errors, 0 warnings\n",
     1},
    // A layers entry's final pass is drawn with the default vertex shader
    // whatever its "final_vs" names.
    {"final_pass_without_the_default_vertex_shader",
     {{"data/demo.json",
       "{ \"configuration\": { \"defaultMusic\": \"m\" },\n"
       "  \"assets\": { \"music\": [ { \"ref\": \"m\", \"path\": \"data/m.mp3\" } ] },\n"
       "  \"flow\": [ { \"start\": 0, \"end\": 1, \"effect\": \"layers\", \"final_vs\": \"data/l.vs\",\n"
       "              \"final_fs\": \"data/a.fs\", \"layers\": [] } ] }\n"},
      {"data/l.vs", copy_of + "examples/showcase/data/base3.vs"},
      {"data/base3.vs", no_file}},
     {},
     "data/demo.json: error: \"data/base3.vs\" does not exist (the vertex shader of every "
     "single-shader effect)\n"
     "1 error, 0 warnings\n",
     1},
    {"archive_hides_a_loose_file",
     {{"data/demo.json",
       "{ \"configuration\": { \"defaultMusic\": \"m\" },\n"
       "  \"assets\": { \"music\": [ { \"ref\": \"m\", \"path\": \"data/m.mp3\" } ] },\n"
       "  \"flow\": [ { \"start\": 0, \"end\": 1, \"effect\": \"single_shader\", \"src\": \"data/a.fs\" } ] }\n"}},
     {"data/demo.json", "data/base3.vs", "data/m.mp3"},
     "data/demo.json:3:71: error: flow[0].src: \"data/a.fs\" is not in demo.dat; it exists as a "
     "loose file, but the archive hides loose files\n"
     "1 error, 0 warnings\n",
     1},
    {"invalid_archive_means_loose_files",
     {{"data/demo.json",
       "{ \"configuration\": { \"defaultMusic\": \"m\" },\n"
       "  \"assets\": { \"music\": [ { \"ref\": \"m\", \"path\": \"data/m.mp3\" } ] },\n"
       "  \"flow\": [ { \"start\": 0, \"end\": 1, \"effect\": \"single_shader\", \"src\": \"data/a.fs\" } ] }\n"},
      {"demo.dat", "PK\x03\x04 not ours"}},
     {},
     "demo.dat: warning: not a valid archive (it does not begin with \"KSR3\"); loose files will "
     "be used\n"
     "0 errors, 1 warning\n",
     0},
    {"shader_errors_at_the_authors_lines",
     {{"data/demo.json",
       "{ \"configuration\": { \"defaultMusic\": \"m\" },\n"
       "  \"assets\": { \"music\": [ { \"ref\": \"m\", \"path\": \"data/m.mp3\" } ] },\n"
       "  \"flow\": [ { \"start\": 0, \"end\": 0.5, \"effect\": \"single_shader\", \"src\": \"data/fx/b.fs\" },\n"
       "            { \"start\": 0.5, \"end\": 1, \"effect\": \"single_shader\", \"src\": \"data/fx/c.fs\" } ] }\n"},
      {"data/fx/b.fs", "#version 420 core\n#include common.glsl\nout vec4 outColor;\nvoid main() { outColor = vec4(glow()); }\n"},
      {"data/fx/common.glsl", "// shared\nfloat glow() {\n  return 1.0\n}\n"},
      {"data/fx/c.fs", "#version 420 core\n#include ok.glsl\nout vec4 outColor;\nvoid main() { outColor = vec4(undeclared); }\n"},
      {"data/fx/ok.glsl", "// one\n// two\n// three\n"}},
     {},
     "data/fx/c.fs:4:26: error: cannot construct `vec4' from a non-numeric data type\n"
     "data/fx/c.fs:4:31: error: `undeclared' undeclared\n"
     "data/fx/common.glsl:4:1: error: syntax error, unexpected '}', expecting ',' or ';'\n"
     "3 errors, 0 warnings\n",
     1},
    {"script_errors_in_files_and_inline_text",
     {{"data/demo.json",
       "{ \"configuration\": { \"defaultMusic\": \"m\", \"onLoad\": \"var a = 1;\",\n"
       "                     \"onLoadSrc\": \"data/load.js\" },\n"
       "  \"assets\": { \"music\": [ { \"ref\": \"m\", \"path\": \"data/m.mp3\" } ] },\n"
       "  \"flow\": [ { \"start\": 0, \"end\": 1, \"effect\": \"single_shader\", \"src\": \"data/a.fs\",\n"
       "              \"triggers\": { \"beforeRender\": \"if (x {\" } } ] }\n"},
      {"data/load.js", "var b = 2;\n#include helpers.js\nvar c = ;\n"},
      {"data/helpers.js", "function helper() { return 1; }\n"}},
     {},
     "data/demo.json:5:45: error: flow[0].triggers.beforeRender: SyntaxError: parse error\n"
     "data/load.js:3: error: SyntaxError: empty expression not allowed\n"
     "2 errors, 0 warnings\n",
     1},
    {"textures_and_music_that_do_not_decode",
     {{"data/demo.json",
       "{ \"configuration\": { \"defaultMusic\": \"m\" },\n"
       "  \"assets\": { \"music\": [ { \"ref\": \"m\", \"path\": \"data/noise.mp3\" } ],\n"
       "              \"textures\": [ { \"ref\": \"t\", \"path\": \"data/t.png\" } ] },\n"
       "  \"flow\": [ { \"start\": 0, \"end\": 1, \"effect\": \"single_shader\", \"src\": \"data/a.fs\",\n"
       "              \"textures\": [ { \"ref\": \"t\" } ] } ] }\n"},
      {"data/t.png", "not an image"},
      {"data/noise.mp3", "not music either"}},
     {},
     "data/demo.json:2:48: error: assets.music[0].path: the music does not decode\n"
     "data/demo.json:3:51: error: assets.textures[0].path: the image does not decode\n"
     "2 errors, 0 warnings\n",
     1},
    {"window_size_and_music_the_player_refuses",
     {{"data/demo.json",
       "{ \"configuration\": { \"nativeScreen\": false, \"width\": 3000000000, \"height\": -5,\n"
       "                     \"defaultMusic\": \"m\" },\n"
       "  \"assets\": { \"music\": [ { \"ref\": \"m\", \"path\": \"data/ten.wav\" } ] },\n"
       "  \"flow\": [ { \"start\": 0, \"end\": 1, \"effect\": \"single_shader\", \"src\": \"data/a.fs\" } ] }\n"},
      {"data/ten.wav", silent_wav(10, 8000, 8000)}},
     {},
     "data/demo.json:1:54: error: configuration.width: no window can be created with a width of "
     "-1294967296 (3000000000 as a 32-bit integer); the player stops with \"ERR: could not create "
     "the window\"\n"
     "data/demo.json:1:76: error: configuration.height: no window can be created with a height of "
     "-5; the player stops with \"ERR: could not create the window\"\n"
     "data/demo.json:3:48: error: assets.music[0].path: the player stops with \"Audio asset could "
     "not be loaded correctly!\": the music has 10 channels; the audio device plays 1 to 8\n"
     "3 errors, 0 warnings\n",
     1},
    {"time_line_that_hides_items",
     {{"data/demo.json",
       "{ \"configuration\": { \"defaultMusic\": \"m\" },\n"
       "  \"assets\": { \"music\": [ { \"ref\": \"m\", \"path\": \"data/m.mp3\" } ] },\n"
       "  \"flow\": [\n"
       "    { \"start\": 0, \"end\": 4, \"effect\": \"single_shader\", \"effectName\": \"long\", \"src\": \"data/a.fs\" },\n"
       "    { \"start\": 1, \"end\": 2, \"effect\": \"single_shader\", \"src\": \"data/a.fs\" },\n"
       "    { \"start\": 3, \"end\": 3, \"effect\": \"single_shader\", \"src\": \"data/a.fs\" },\n"
       "    { \"start\": 4, \"end\": 5, \"effect\": \"geometry\", \"vs_src\": \"data/base3.vs\", \"fs_src\": \"data/a.fs\",\n"
       "      \"vertices\": [ { \"xyz\": [0, 0, 0], \"rgb\": [1, 1, 1], \"uv\": [0, 0] } ], \"elements\": [ 0, 1, 0 ] }\n"
       "  ] }\n"}},
     {},
     "data/demo.json:5:5: warning: flow[1]: is never drawn: flow[0] (\"long\") starts earlier and "
     "covers its whole span\n"
     "data/demo.json:6:16: warning: flow[2].start: starts at 3 s, after the music has ended "
     "(1.07601 s)\n"
     "data/demo.json:6:26: warning: flow[2].end: ends at 3 s, not after its start at 3 s; it is "
     "never shown\n"
     "data/demo.json:7:16: warning: flow[3].start: starts at 4 s, after the music has ended "
     "(1.07601 s)\n"
     "data/demo.json:8:94: warning: flow[3].elements[1]: index 1 is past the last of the 1 "
     "vertices; its triangle is not drawn\n"
     "0 errors, 5 warnings\n",
     0},
};

// Lets other tests reuse a row by name instead of by position, so rows can be added or moved
// freely. The reference stays valid for the whole run because the table is static.
const demo_case& find_case(const std::string& name) {
  for (const demo_case& demo : check_cases)
    if (name == demo.name) return demo;
  // A reference has to be returned even for an unknown name, and the first row serves. When a row
  // is renamed, rename it in the calls as well, or they will quietly work on the syntax error
  // demo.
  return check_cases[0];
}

INSTANTIATE_TEST_SUITE_P(broken_demos, check_table, testing::ValuesIn(check_cases),
                         [](const testing::TestParamInfo<demo_case>& info) {
                           // Without this the tests would be numbered; with it a single row can be
                           // picked by a filter on its name, such as time_line_that_hides_items.
                           return std::string(info.param.name);
                         });

// "spectrumSmoothing" outside [0, 1), or no number, means no smoothing at
// all: a warning at the key. Values inside it say nothing.
TEST(check_spectrum_smoothing, a_value_that_means_no_smoothing_is_a_warning_at_its_key) {
  const struct {
    // JSON text, pasted into the description without quotes of its own. That is how "\"0.8\""
    // arrives as a string and "true" as a boolean, while "0.8" is a number.
    const char* value;
    const char* warning;  // null: none
  } cases[] = {
      {"1", "configuration.spectrumSmoothing: 1 is not from 0 up to (not including) 1; the spectrum is not smoothed"},
      {"-0.5", "configuration.spectrumSmoothing: -0.5 is not from 0 up to (not including) 1; the spectrum is not "
               "smoothed"},
      {"\"0.8\"", "configuration.spectrumSmoothing: ignored: not a number but a string; the spectrum is not smoothed"},
      {"true", "configuration.spectrumSmoothing: ignored: not a number but a boolean; the spectrum is not smoothed"},
      {"0.8", nullptr},
      {"0", nullptr},
      {"0.999", nullptr},
  };
  for (const auto& c : cases) {
    // Every round uses the same label. That works because the folder of one round is destroyed at
    // the end of the loop body, before the next is created.
    const demo_folder folder("smoothing");
    // The empty report and the 0 at the end of this row only fill its fields: write_demo does not
    // read them, and the expectations are made below.
    write_demo(folder, {"smoothing",
                        {{"data/demo.json",
                          std::string("{ \"configuration\": { \"defaultMusic\": \"m\", \"spectrumSmoothing\": ") +
                              c.value +
                              " },\n"
                              "  \"assets\": { \"music\": [ { \"ref\": \"m\", \"path\": \"data/m.mp3\" } ] },\n"
                              "  \"flow\": [ { \"start\": 0, \"end\": 1, \"effect\": \"single_shader\", \"src\": "
                              "\"data/a.fs\" } ] }\n"}},
                        {},
                        "",
                        0});
    const check_run run = run_check(folder.path());
    EXPECT_EQ(run.status, 0) << c.value;
    if (c.warning == nullptr) {
      EXPECT_EQ(run.out, "0 errors, 0 warnings\n") << c.value;
    } else {
      // Column 64 is where the value begins: the text before it on the first line of the
      // description is 63 characters long. Renaming the music reference or adding a key in front
      // of it would shift this number for all the warnings.
      EXPECT_EQ(run.out, std::string("data/demo.json:1:64: warning: ") + c.warning + "\n0 errors, 1 warning\n")
          << c.value;
    }
  }
}

// Runs on the folder in the source tree itself. It must not be wrapped in a demo_folder, whose
// constructor and destructor delete what they are given.
TEST(check_showcase, loose_files_check_clean) {
  const check_run run = run_check(showcase);
  EXPECT_EQ(run.out, "0 errors, 0 warnings\n");
  EXPECT_EQ(run.status, 0);
}

// The folder holds demo.dat and nothing else, so a resource can only be found if it was packed
// under the very name the description uses. This tests the names built by showcase_files along
// with the archive.
TEST(check_showcase, packed_archive_checks_clean) {
  const demo_folder folder("showcase-packed");
  // Stops here on failure, since a run without the archive would complain about an absent
  // description and hide the real cause.
  ASSERT_TRUE(folder.pack(showcase_files()));
  const check_run run = run_check(folder.path());
  EXPECT_EQ(run.out, "0 errors, 0 warnings\n");
  EXPECT_EQ(run.status, 0);
}

// Rebuilds the plain report from the JSON and compares the two texts, so a field that differs in
// either format is noticed. The text comes from a second run over the same folder and not from the
// row's expected report: what is tested is that both formats agree.
TEST(check_report, json_holds_the_same_problems_as_the_lines) {
  const demo_case& demo = find_case("every_broken_rule_in_order");
  const demo_folder folder("json");
  write_demo(folder, demo);
  const check_run lines = run_check(folder.path());
  const check_run json = run_check(folder.path(), " --json");
  EXPECT_EQ(json.status, lines.status);

  Json::Value document;
  std::string errors;
  std::istringstream in(json.out);
  ASSERT_TRUE(Json::parseFromStream(Json::CharReaderBuilder(), in, &document, &errors)) << errors;
  std::string rebuilt;
  for (const Json::Value& problem : document["problems"]) {
    rebuilt += problem["file"].asString();
    // A problem may have no line, or a line and no column, as in "demo.dat: warning" and
    // "data/a.fs:4: warning" in the table. jsoncpp gives a null value for a member that is absent
    // as well as for an explicit null, so either form leaves the number out.
    if (!problem["line"].isNull()) rebuilt += ":" + std::to_string(problem["line"].asInt());
    if (!problem["column"].isNull()) rebuilt += ":" + std::to_string(problem["column"].asInt());
    // With the file, line and column already added, the first "flow[0].end" problem becomes
    // "data/demo.json:7:5: error: flow[0].end: missing; a number is required".
    rebuilt += ": " + problem["severity"].asString() + ": " + problem["message"].asString() + "\n";
    // The path, such as "flow[0].end", is already part of the message. Adding it to the rebuilt
    // line would print it twice, so it is only checked to occur there.
    if (!problem["path"].isNull()) {
      EXPECT_NE(problem["message"].asString().find(problem["path"].asString()), std::string::npos);
    }
  }
  const auto errors_found = document["errors"].asUInt();
  const auto warnings_found = document["warnings"].asUInt();
  // The singular is for exactly 1, so 0 takes the plural like 12 does. This row ends in "12
  // errors, 6 warnings".
  rebuilt += std::to_string(errors_found) + (errors_found == 1 ? " error, " : " errors, ") +
             std::to_string(warnings_found) + (warnings_found == 1 ? " warning\n" : " warnings\n");
  EXPECT_EQ(rebuilt, lines.out);
}

TEST(check_without_display, checks_all_but_shaders_and_says_so) {
  const demo_folder folder("no-display");
  // A demo whose shaders fail to compile is chosen on purpose: had they been compiled, three
  // errors would appear, so a report without them shows that this step was left out.
  write_demo(folder, find_case("shader_errors_at_the_authors_lines"));
  // Both variables are removed, as either one could lead the program to a display, X11 or Wayland.
  // The rest of the environment is passed on unchanged.
  const check_run run = run_check(folder.path(), "", "env -u DISPLAY -u WAYLAND_DISPLAY ");
  EXPECT_EQ(run.out,
            "data/demo.json: warning: shaders were not compiled: no display; run it with one, "
            "e.g. scripts/with-display kestrune check DIR\n"
            "0 errors, 1 warning\n");
  // Shaders that were not compiled count as a warning, so the status stays 0 for a demo that gives
  // 1 when a display is present.
  EXPECT_EQ(run.status, 0);
}

TEST(check_verbose, notes_the_format_of_each_image_and_the_music) {
  const demo_folder folder("verbose");
  // A copy, because two files are replaced below and the table is constant. Its expected report
  // still describes the broken files and is not used here.
  demo_case demo = find_case("textures_and_music_that_do_not_decode");
  // Only the contents change, not the names or the description, so the notes appear at 2:48 and
  // 3:51, the same places where the original row reports its decoding errors.
  demo.files["data/t.png"] = copy_of + "tests/data/pngsuite/basn2c08.png";
  demo.files["data/noise.mp3"] = copy_of + "tests/data/audio/tinytag-silence-22khz-mono-1s.mp3";
  write_demo(folder, demo);
  const check_run run = run_check(folder.path(), " --verbose");
  // Notes have no count of their own in the last line, which still reads 0 errors and 0 warnings
  // after two of them.
  EXPECT_EQ(run.out,
            "data/demo.json:2:48: note: assets.music[0].path: music of 1.07601 s\n"
            "data/demo.json:3:51: note: assets.textures[0].path: image 32x32, 3 channels\n"
            "0 errors, 0 warnings\n");
  EXPECT_EQ(run.status, 0);
}
