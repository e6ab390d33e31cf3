// Two ratios, each against a baseline measured in the same run:
// - textures: texture_asset::load in archive mode (resource copy, progress
//   line, decode) over every test image, against stbi_load_from_memory on
//   the same bytes already in memory. Goal: at most 1.10.
// - music I/O: a large PCM WAV (nothing to decode, so the I/O layer is what
//   is timed) read from memory through our libsndfile virtual I/O, in
//   device-sized chunks, against libsndfile reading the same file from disk.
//   Goal: at most 1.05. For reference, the same for every test MP3, where
//   decoding dominates.
#include <stb_image.h>
#include <sndfile.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "bench_mode.h"
#include "assets/sndfile_memory_io.h"
#include "assets/texture_asset.h"
#include "resources/archive_writer.h"
#include "resources/demo_filesystem.h"
#include "resources/resource_reader.h"

namespace {

namespace fs = std::filesystem;

const int rounds = bench::full_or_smoke(9, 1);
constexpr sf_count_t chunk_frames = 2048;  // SDL's buffer at 44.1 kHz

const fs::path testdata = KESTRUNE_TESTDATA_DIR;

std::vector<std::uint8_t> read_bytes(const fs::path& file) {
  std::ifstream in(file, std::ios::binary | std::ios::ate);
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(in.tellg()));
  in.seekg(0);
  in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  return bytes;
}

std::vector<fs::path> files_with(const fs::path& dir, const std::vector<std::string>& exts) {
  std::vector<fs::path> files;
  for (const auto& item : fs::directory_iterator(dir))
    if (std::find(exts.begin(), exts.end(), item.path().extension().string()) != exts.end())
      files.push_back(item.path());
  std::sort(files.begin(), files.end());
  return files;
}

// Median timings, in seconds, of `baseline` and `candidate`, run in turns
// after one warm-up run of each so that neither gains from going second.
struct timings {
  double baseline;
  double candidate;
};

timings median_seconds(const std::function<void()>& baseline,
                       const std::function<void()>& candidate) {
  baseline();
  candidate();
  std::vector<double> a, b;
  auto time = [](const std::function<void()>& work) {
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  };
  for (int r = 0; r < rounds; ++r) {
    a.push_back(time(baseline));
    b.push_back(time(candidate));
  }
  std::sort(a.begin(), a.end());
  std::sort(b.begin(), b.end());
  return {a[a.size() / 2], b[b.size() / 2]};
}

// Keeps the work from being optimised away.
volatile std::uint64_t sink = 0;

void bench_textures(const fs::path& scratch) {
  std::vector<fs::path> files = files_with(testdata / "images",
                                           {".jpeg", ".bmp", ".tga", ".gif", ".psd", ".hdr",
                                            ".ppm", ".pgm"});
  for (const fs::path& f : files_with(testdata / "pngsuite", {".png"})) files.push_back(f);
  std::vector<archive_source> entries;
  for (const fs::path& f : files) entries.push_back({f.filename().string(), read_bytes(f)});
  std::string error;
  if (!write_archive((scratch / "demo.dat").string(), entries, error)) {
    std::printf("bench_assets: cannot write the archive: %s\n", error.c_str());
    return;
  }

  std::ostringstream quiet;
  std::streambuf* const console = std::cout.rdbuf(quiet.rdbuf());
  demo_filesystem archive;
  archive.open();

  const timings t = median_seconds([&] {
    for (const archive_source& e : entries) {
      int w = 0, h = 0, c = 0;
      unsigned char* px = stbi_load_from_memory(e.bytes.data(), static_cast<int>(e.bytes.size()),
                                                &w, &h, &c, 0);
      if (px != nullptr) sink = sink + px[0];
      stbi_image_free(px);
    }
  }, [&] {
    for (const archive_source& e : entries) {
      texture_asset t;
      t.path = e.name;
      if (t.load(archive)) sink = sink + t.pixels()[0];
      quiet.str("");
    }
  });
  archive.close();
  std::cout.rdbuf(console);

  std::printf("bench_assets: textures: %zu images, stbi_load_from_memory %.2f ms, "
              "texture_asset::load from the archive %.2f ms\n",
              entries.size(), t.baseline * 1e3, t.candidate * 1e3);
  std::printf("bench_assets: textures ratio %.3f (goal <= 1.10)\n", t.candidate / t.baseline);
}

sf_count_t decode_all(SNDFILE* f, int channels) {
  std::vector<float> buffer(static_cast<std::size_t>(chunk_frames) * channels);
  sf_count_t total = 0;
  for (;;) {
    const sf_count_t got = sf_readf_float(f, buffer.data(), chunk_frames);
    if (got <= 0) break;
    total += got;
  }
  sf_close(f);
  return total;
}

// Disk against memory for the same files, through the same chunked reads.
timings disk_against_memory(const std::vector<fs::path>& files) {
  std::vector<std::vector<std::uint8_t>> bytes;
  for (const fs::path& f : files) bytes.push_back(read_bytes(f));

  return median_seconds([&] {
    for (const fs::path& f : files) {
      SF_INFO info{};
      SNDFILE* s = sf_open(f.string().c_str(), SFM_READ, &info);
      if (s != nullptr) sink = sink + static_cast<std::uint64_t>(decode_all(s, info.channels));
    }
  }, [&] {
    for (const auto& b : bytes) {
      SF_INFO info{};
      memory_io_source source;
      source.bytes = &b;
      SNDFILE* s = sf_open_virtual(memory_io_callbacks(), SFM_READ, &info, &source);
      if (s != nullptr) sink = sink + static_cast<std::uint64_t>(decode_all(s, info.channels));
    }
  });
}

// Two minutes of 16-bit stereo noise at 44.1 kHz (about 21 MB).
bool write_pcm_wav(const fs::path& file) {
  SF_INFO info{};
  info.samplerate = 44100;
  info.channels = 2;
  info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
  SNDFILE* out = sf_open(file.string().c_str(), SFM_WRITE, &info);
  if (out == nullptr) return false;
  std::vector<short> block(44100 * 2);
  std::uint32_t state = 12345;
  for (int second = 0; second < 120; ++second) {
    for (short& sample : block) {
      state = state * 1664525u + 1013904223u;
      sample = static_cast<short>(state >> 16);
    }
    sf_writef_short(out, block.data(), 44100);
  }
  sf_close(out);
  return true;
}

void bench_music(const fs::path& scratch) {
  const fs::path wav = scratch / "pcm.wav";
  if (!write_pcm_wav(wav)) {
    std::printf("bench_assets: cannot write %s\n", wav.string().c_str());
    return;
  }
  const timings io = disk_against_memory({wav});
  std::printf("bench_assets: music I/O: %.1f MB PCM WAV, from disk %.2f ms, from memory %.2f ms\n",
              static_cast<double>(fs::file_size(wav)) / 1e6, io.baseline * 1e3, io.candidate * 1e3);
  std::printf("bench_assets: music I/O ratio %.3f (goal <= 1.05)\n", io.candidate / io.baseline);

  const std::vector<fs::path> files = files_with(testdata / "audio", {".mp3"});
  const timings mp3 = disk_against_memory(files);
  std::printf("bench_assets: reference: %zu MP3 files, from disk %.2f ms, from memory %.2f ms, ratio %.3f\n",
              files.size(), mp3.baseline * 1e3, mp3.candidate * 1e3, mp3.candidate / mp3.baseline);
}

}  // namespace

int main() {
  const fs::path scratch = fs::temp_directory_path() / "kestrune-bench-assets";
  fs::create_directories(scratch);
  const fs::path previous = fs::current_path();
  fs::current_path(scratch);
  bench_textures(scratch);
  bench_music(scratch);
  fs::current_path(previous);
  fs::remove_all(scratch);
  return 0;
}
