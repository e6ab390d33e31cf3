#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "assets/texture_asset.h"
#include "assets_test_support.h"
#include "resources/demo_filesystem.h"

namespace fs = std::filesystem;
using namespace assets_test;

namespace {

const fs::path testdata = KESTRUNE_TESTDATA_DIR;

std::size_t block_size(const texture_asset& t) {
  return static_cast<std::size_t>(t.width()) * t.height() * t.channels();
}

void expect_clean_failure(const texture_asset& t) {
  EXPECT_FALSE(t.loaded);
  EXPECT_EQ(t.pixels(), nullptr);
}

// ---------------------------------------------------------------------------
// PngSuite: the size comes from the file's IHDR chunk and the channel count
// from its colour type, plus one for a tRNS chunk (the decoder turns a
// transparent colour into an alpha channel).

struct png_header {
  int width = 0;
  int height = 0;
  int channels = 0;
};

std::uint32_t big_endian(const std::vector<std::uint8_t>& b, std::size_t at) {
  return (std::uint32_t{b[at]} << 24) | (std::uint32_t{b[at + 1]} << 16) |
         (std::uint32_t{b[at + 2]} << 8) | std::uint32_t{b[at + 3]};
}

png_header read_png_header(const fs::path& file) {
  const std::vector<std::uint8_t> b = read_file(file);
  png_header h;
  if (b.size() < 33) return h;
  h.width = static_cast<int>(big_endian(b, 16));
  h.height = static_cast<int>(big_endian(b, 20));
  const std::map<int, int> channels_of_colour_type = {{0, 1}, {2, 3}, {3, 3}, {4, 2}, {6, 4}};
  const auto found = channels_of_colour_type.find(b[25]);
  if (found == channels_of_colour_type.end()) return h;
  const char trns[] = "tRNS";
  const bool has_trns = std::search(b.begin(), b.end(), trns, trns + 4) != b.end();
  h.channels = found->second + (has_trns ? 1 : 0);
  return h;
}

// Deliberately corrupt files; these two decode anyway because the decoder
// does not check chunk checksums, so for them only a clean outcome counts.
const std::set<std::string> png_checksum_only = {"xcsn0g01.png", "xhdn0g08.png"};

bool is_corrupt_png(const fs::path& file) { return file.filename().string()[0] == 'x'; }

class texture_pngsuite_file : public ::testing::TestWithParam<fs::path> {};

TEST_P(texture_pngsuite_file, loads_with_header_size_and_channels_or_fails_cleanly) {
  const fs::path file = GetParam();
  demo_filesystem loose;
  texture_asset t;
  t.path = file.string();
  const bool ok = t.load(loose);
  EXPECT_EQ(ok, t.loaded);
  if (is_corrupt_png(file)) {
    if (png_checksum_only.count(file.filename().string()) == 0) expect_clean_failure(t);
    return;
  }
  ASSERT_TRUE(ok) << file;
  const png_header h = read_png_header(file);
  EXPECT_EQ(t.width(), h.width);
  EXPECT_EQ(t.height(), h.height);
  EXPECT_EQ(t.channels(), h.channels);
  ASSERT_NE(t.pixels(), nullptr);
}

INSTANTIATE_TEST_SUITE_P(testdata, texture_pngsuite_file,
                         ::testing::ValuesIn(files_in(testdata / "pngsuite", {".png"})),
                         [](const auto& info) { return test_name_for(info.param); });

// ---------------------------------------------------------------------------
// The other formats: what each file must give (width, height, channels), or
// that it must be refused.

struct image_expectation {
  bool loads;
  int width, height, channels;
};

const std::map<std::string, image_expectation>& image_expectations() {
  static const std::map<std::string, image_expectation> table = {
      {"peacock.default.jpeg", {true, 100, 75, 3}},
      {"peacock.progressive.jpeg", {true, 100, 75, 3}},
      {"peacock.grayscale.jpeg", {true, 100, 75, 1}},
      {"peacock.s-very-weird.jpeg", {true, 100, 75, 3}},
      {"peacock.progressive.truncated.jpeg", {false, 0, 0, 0}},
      {"hat.jpeg", {true, 90, 112, 3}},
      {"hibiscus.regular.jpeg", {true, 312, 442, 3}},
      {"pal8.bmp", {true, 127, 64, 3}},
      {"rgb24.bmp", {true, 127, 64, 3}},
      {"pal4.bmp", {true, 127, 64, 3}},
      {"pal1.bmp", {true, 127, 64, 3}},
      {"pal8topdown.bmp", {true, 127, 64, 3}},
      {"rgb32bf.bmp", {true, 127, 64, 3}},
      {"pal8rle.bmp", {false, 0, 0, 0}},
      {"hat.bmp", {true, 90, 112, 3}},
      {"bricks-color.tga", {true, 160, 120, 3}},
      {"bricks-gray.tga", {true, 160, 120, 1}},
      {"bricks-nodither.tga", {true, 160, 120, 3}},
      {"200x32_rgba_tl_rle.tga", {true, 200, 32, 4}},
      {"bricks-nodither.gif", {true, 160, 120, 4}},
      {"hippopotamus.interlaced.gif", {true, 36, 28, 4}},
      {"animated-red-blue.gif", {true, 64, 48, 4}},
      {"muybridge.gif", {false, 0, 0, 0}},
      {"hopper.psd", {true, 128, 128, 4}},
      {"rgba.psd", {true, 100, 100, 4}},
      {"scale.hdr", {true, 256, 8, 3}},
      {"image1.hdr", {true, 128, 85, 3}},
      {"rgbr4x4.hdr", {true, 4, 4, 3}},
      {"hippopotamus.ppm", {true, 36, 28, 3}},
      {"hippopotamus.pgm", {true, 36, 28, 1}},
  };
  return table;
}

std::vector<fs::path> image_files() {
  std::vector<fs::path> files;
  for (const auto& item : fs::directory_iterator(testdata / "images"))
    if (item.is_regular_file() && item.path().extension() != ".md") files.push_back(item.path());
  std::sort(files.begin(), files.end());
  return files;
}

class texture_image_file : public ::testing::TestWithParam<fs::path> {};

TEST_P(texture_image_file, loads_as_expected_or_fails_cleanly) {
  const fs::path file = GetParam();
  demo_filesystem loose;
  texture_asset t;
  t.path = file.string();
  const bool ok = t.load(loose);
  EXPECT_EQ(ok, t.loaded);
  const auto found = image_expectations().find(file.filename().string());
  if (found == image_expectations().end()) {
    // No expectation (old-rle.hdr decodes to wrong pixels): only a clean
    // outcome counts.
    if (!ok) expect_clean_failure(t);
    return;
  }
  const image_expectation& want = found->second;
  ASSERT_EQ(ok, want.loads) << file;
  if (!ok) {
    expect_clean_failure(t);
    return;
  }
  EXPECT_EQ(t.width(), want.width);
  EXPECT_EQ(t.height(), want.height);
  EXPECT_EQ(t.channels(), want.channels);
  EXPECT_NE(t.pixels(), nullptr);
}

INSTANTIATE_TEST_SUITE_P(testdata, texture_image_file, ::testing::ValuesIn(image_files()),
                         [](const auto& info) { return test_name_for(info.param); });

// Decoding from the archive's bytes must give exactly what decoding the file
// gives, for every test image, valid or not.
TEST(texture_asset, archive_decoding_matches_file_decoding_for_all_test_images) {
  std::vector<fs::path> files = image_files();
  for (const fs::path& f : files_in(testdata / "pngsuite", {".png"})) files.push_back(f);
  std::vector<archive_source> entries;
  for (const fs::path& f : files) entries.push_back(entry_from_file(f.filename().string(), f));

  scratch_dir dir;
  ASSERT_TRUE(write_demo_archive(entries));
  demo_filesystem archive;
  archive.open();
  ASSERT_EQ(archive.state(), state_archive);
  demo_filesystem loose;

  for (const fs::path& f : files) {
    SCOPED_TRACE(f.string());
    texture_asset from_file;
    from_file.path = f.string();
    texture_asset from_archive;
    from_archive.path = f.filename().string();
    const bool file_ok = from_file.load(loose);
    ASSERT_EQ(from_archive.load(archive), file_ok);
    if (!file_ok) {
      expect_clean_failure(from_archive);
      continue;
    }
    ASSERT_EQ(from_archive.width(), from_file.width());
    ASSERT_EQ(from_archive.height(), from_file.height());
    ASSERT_EQ(from_archive.channels(), from_file.channels());
    EXPECT_EQ(std::memcmp(from_archive.pixels(), from_file.pixels(), block_size(from_file)), 0);
  }
  archive.close();
}

// ---------------------------------------------------------------------------
// Small images made with ImageMagick: a top half and a bottom half of
// different colours, so that the channel layout and the row order show.

struct made_image {
  const char* file;
  const char* convert_args;  // everything between "convert" and the output file
  int channels;
  std::vector<int> top;       // first pixel of the first row
  std::vector<int> bottom;    // first pixel of the last row
};

const made_image made_images[] = {
    {"rgb.png", "-size 3x2 xc:red -size 3x2 xc:blue -append -define png:color-type=2", 3,
     {255, 0, 0}, {0, 0, 255}},
    {"rgb.bmp", "-size 3x2 xc:red -size 3x2 xc:blue -append -type TrueColor", 3,
     {255, 0, 0}, {0, 0, 255}},
    {"grey.png", "-size 3x2 xc:white -size 3x2 xc:black -append -define png:color-type=0 "
                 "-define png:bit-depth=8", 1, {255}, {0}},
    {"grey_alpha.png", "-size 3x2 xc:'graya(100%,1)' -size 3x2 xc:'graya(0%,0)' -append "
                       "-define png:color-type=4 -define png:bit-depth=8", 2,
     {255, 255}, {0, 0}},
    {"rgb16.png", "-size 3x2 'xc:#FFFF00008080' -size 3x2 'xc:#00000000FFFF' -append "
                  "-depth 16 -define png:color-type=2 -define png:bit-depth=16", 3,
     {255, 0, 128}, {0, 0, 255}},
};

class texture_made_image : public ::testing::TestWithParam<made_image> {};

TEST_P(texture_made_image, has_its_channels_eight_bits_each_and_the_top_row_first) {
  const made_image& m = GetParam();
  scratch_dir dir;
  ASSERT_TRUE(run(std::string("convert ") + m.convert_args + " " + m.file));
  demo_filesystem loose;
  texture_asset t;
  t.path = m.file;
  ASSERT_TRUE(t.load(loose));
  ASSERT_EQ(t.width(), 3);
  ASSERT_EQ(t.height(), 4);
  ASSERT_EQ(t.channels(), m.channels);
  const unsigned char* px = t.pixels();
  const std::size_t last_row = std::size_t{3} * 3 * m.channels;
  for (int c = 0; c < m.channels; ++c) {
    EXPECT_EQ(px[c], m.top[c]) << "channel " << c;
    EXPECT_EQ(px[last_row + c], m.bottom[c]) << "channel " << c;
  }
}

INSTANTIATE_TEST_SUITE_P(convert, texture_made_image, ::testing::ValuesIn(made_images),
                         [](const auto& info) {
                           return test_name_for(fs::path(info.param.file));
                         });

// A TGA whose rows are stored bottom row first, as its header says (the
// ImageMagick here writes such files with the rows the other way round, so
// this one is written by hand): 3x4 pixels, BGR, uncompressed.
TEST(texture_asset, bottom_up_tga_still_gives_the_top_row_first) {
  scratch_dir dir;
  std::vector<std::uint8_t> tga = {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 3, 0, 4, 0, 24, 0x00};
  const std::uint8_t blue[] = {255, 0, 0};
  const std::uint8_t red[] = {0, 0, 255};
  for (int row = 0; row < 4; ++row)
    for (int x = 0; x < 3; ++x) tga.insert(tga.end(), row < 2 ? blue : red, (row < 2 ? blue : red) + 3);
  write_file("bottom_up.tga", tga);
  demo_filesystem loose;
  texture_asset t;
  t.path = "bottom_up.tga";
  ASSERT_TRUE(t.load(loose));
  ASSERT_EQ(t.channels(), 3);
  const unsigned char* px = t.pixels();
  EXPECT_EQ(std::vector<int>(px, px + 3), (std::vector<int>{255, 0, 0}));
  EXPECT_EQ(std::vector<int>(px + 27, px + 30), (std::vector<int>{0, 0, 255}));
}

// ---------------------------------------------------------------------------

TEST(texture_asset, prints_the_progress_line_even_when_the_load_fails) {
  scratch_dir dir;
  ASSERT_TRUE(run("convert -size 2x2 xc:red ok.png"));
  write_file("broken.png", {0x89, 'P', 'N', 'G', 1, 2, 3});
  demo_filesystem loose;
  const struct {
    const char* path;
    bool loads;
  } cases[] = {{"ok.png", true}, {"missing.png", false}, {"broken.png", false}};
  for (const auto& c : cases) {
    texture_asset t;
    t.path = c.path;
    ::testing::internal::CaptureStdout();
    const bool ok = t.load(loose);
    const std::string out = ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(ok, c.loads) << c.path;
    EXPECT_EQ(out, std::string("- loading texture: ") + c.path + "\n");
    if (!ok) expect_clean_failure(t);
  }
}

// A FIFO named as the image would block the open until some writer came.
TEST(texture_asset, refuses_a_fifo_named_as_a_loose_image) {
  scratch_dir dir;
  fifo_trap fifo("pipe.png");
  ASSERT_TRUE(fifo.ok());
  demo_filesystem loose;
  texture_asset t;
  t.path = "pipe.png";
  ::testing::internal::CaptureStdout();
  EXPECT_FALSE(t.load(loose));
  fifo.done();
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), "- loading texture: pipe.png\n");
  EXPECT_FALSE(fifo.blocked_open()) << "the load waited for a writer";
  expect_clean_failure(t);
}

TEST(texture_asset, archive_mode_reads_only_from_the_archive) {
  scratch_dir dir;
  // Disk and archive disagree about "both.png"; "disk_only.png" and
  // "empty.png" exist on disk but the archive lacks the first and holds the
  // second as an empty entry.
  ASSERT_TRUE(run("convert -size 2x2 xc:red both.png"));
  ASSERT_TRUE(run("convert -size 5x7 xc:blue in_archive.png"));
  ASSERT_TRUE(run("convert -size 2x2 xc:red disk_only.png"));
  ASSERT_TRUE(run("convert -size 2x2 xc:red empty.png"));
  ASSERT_TRUE(write_demo_archive({entry_from_file("both.png", "in_archive.png"),
                                  archive_source{"empty.png", {}}}));
  demo_filesystem archive;
  archive.open();
  ASSERT_EQ(archive.state(), state_archive);

  texture_asset both;
  both.path = "both.png";
  ASSERT_TRUE(both.load(archive));
  EXPECT_EQ(both.width(), 5);
  EXPECT_EQ(both.height(), 7);

  for (const char* name : {"disk_only.png", "empty.png"}) {
    texture_asset t;
    t.path = name;
    EXPECT_FALSE(t.load(archive)) << name;
    expect_clean_failure(t);
  }
  archive.close();
}

// Whatever order loads, copies, unloads and destruction come in, every pixel
// block is released exactly once (the sanitizer build checks the leaks and
// double frees).
TEST(texture_asset, pixel_blocks_have_one_owner_through_copies_reloads_and_destruction) {
  scratch_dir dir;
  ASSERT_TRUE(run("convert -size 4x3 xc:red a.png"));
  ASSERT_TRUE(run("convert -size 2x5 xc:blue b.png"));
  demo_filesystem loose;

  texture_asset a;
  a.ref = "tex";
  a.path = "a.png";
  EXPECT_TRUE(a.unload());  // unloaded: nothing to do
  ASSERT_TRUE(a.load(loose));
  ASSERT_TRUE(a.load(loose));  // reloading releases the first block

  texture_asset copy(a);
  EXPECT_EQ(copy.ref, "tex");
  EXPECT_EQ(copy.path, "a.png");
  EXPECT_FALSE(copy.loaded);
  EXPECT_EQ(copy.pixels(), nullptr);
  EXPECT_TRUE(a.loaded);
  EXPECT_EQ(a.pixels()[0], 255);

  texture_asset b;
  b.path = "b.png";
  ASSERT_TRUE(b.load(loose));
  b = a;  // the loaded target gives up its block
  EXPECT_FALSE(b.loaded);
  EXPECT_EQ(b.pixels(), nullptr);
  EXPECT_EQ(b.path, "a.png");
  ASSERT_TRUE(b.load(loose));
  EXPECT_EQ(b.width(), 4);

  EXPECT_TRUE(a.unload());
  EXPECT_FALSE(a.loaded);
  EXPECT_EQ(a.pixels(), nullptr);
  EXPECT_TRUE(a.unload());
  // b is destroyed still loaded: its destructor releases the block.
}

TEST(texture_asset, refuses_encoded_sizes_the_decoder_cannot_be_given) {
  EXPECT_FALSE(texture_asset::fits_decoder_length(0));
  EXPECT_TRUE(texture_asset::fits_decoder_length(1));
  EXPECT_TRUE(texture_asset::fits_decoder_length(static_cast<std::size_t>(INT_MAX)));
  EXPECT_FALSE(texture_asset::fits_decoder_length(static_cast<std::size_t>(INT_MAX) + 1));
}

}  // namespace
