// Opening a ~50 MB demo archive and reading every entry once, against
// zlib's own uncompress of the same entries in the same run. The ratio is
// the reader's cost over the inflate itself; the goal is at most 1.10.
#include <zlib.h>

#include <algorithm>
#include <ctime>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "bench_mode.h"
#include "resources/archive_writer.h"
#include "resources/demo_filesystem.h"
#include "resources/resource_reader.h"

namespace {

namespace fs = std::filesystem;

constexpr std::size_t entry_count = 300;
const int rounds = bench::full_or_smoke(11, 1);

// Shader-like text, noise, and smooth "image" rows with a little noise: the
// mix a demo ships, from very to hardly compressible.
std::vector<std::uint8_t> make_content(std::size_t index, std::mt19937& rng) {
  static const char* const words[] = {"vec3 ", "float ", "uniform ", "iTime", " * ", " + ",
                                      "sin(", "cos(", ")", ";\n", "color", "uv.x", "0.5",
                                      "#include common.glsl\n", "\"name\": ", "{ ", "}\n"};
  const std::size_t size = 80000 + rng() % 180000;
  std::vector<std::uint8_t> out;
  out.reserve(size);
  switch (index % 3) {
    case 0:
      while (out.size() < size) {
        const std::string w = words[rng() % (sizeof words / sizeof *words)];
        out.insert(out.end(), w.begin(), w.end());
      }
      out.resize(size);
      break;
    case 1:
      while (out.size() < size) out.push_back(std::uint8_t(rng()));
      break;
    default:
      for (std::size_t i = 0; i < size; ++i)
        out.push_back(std::uint8_t((i % 1024) / 4 + (rng() % 8)));
  }
  return out;
}

struct stored_entry {
  std::string name;
  std::uint32_t size = 0;
  std::vector<std::uint8_t> compressed;
};

std::uint32_t u32(const std::vector<std::uint8_t>& b, std::size_t at) {
  return std::uint32_t(b[at]) | std::uint32_t(b[at + 1]) << 8 | std::uint32_t(b[at + 2]) << 16 |
         std::uint32_t(b[at + 3]) << 24;
}

// The compressed entries exactly as the archive stores them.
std::vector<stored_entry> stored_entries(const fs::path& archive) {
  std::ifstream in(archive, std::ios::binary);
  const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                                        std::istreambuf_iterator<char>());
  const std::uint32_t count = u32(bytes, 4);
  std::vector<stored_entry> entries(count);
  std::size_t data = 8 + 212 * std::size_t(count);
  for (std::uint32_t i = 0; i < count; ++i) {
    const std::size_t record = 8 + 212 * std::size_t(i);
    entries[i].size = u32(bytes, record);
    const std::uint32_t csize = u32(bytes, record + 4);
    entries[i].name = reinterpret_cast<const char*>(&bytes[record + 12]);
    entries[i].compressed.assign(bytes.begin() + data, bytes.begin() + data + csize);
    data += csize;
  }
  return entries;
}

// Processor time of this process: on a shared machine it moves far less
// with the load of others than the wall clock does.
double seconds_since(std::clock_t start) { return double(std::clock() - start) / CLOCKS_PER_SEC; }

// zlib alone: every entry inflated into a block of its own, all kept until
// the end, as the reader keeps them.
double time_uncompress(const std::vector<stored_entry>& entries) {
  const std::clock_t start = std::clock();
  std::vector<std::unique_ptr<std::uint8_t[]>> out;
  out.reserve(entries.size());
  for (const stored_entry& e : entries) {
    out.emplace_back(new std::uint8_t[e.size + 1]);
    uLongf len = e.size;
    if (uncompress(out.back().get(), &len, e.compressed.data(), uLong(e.compressed.size())) !=
            Z_OK ||
        len != e.size) {
      std::cerr << "bench_archive: uncompress failed" << std::endl;
      std::exit(1);
    }
  }
  out.clear();
  return seconds_since(start);
}

// The reader: open "demo.dat", read every entry once, close.
double time_reader(const std::vector<stored_entry>& entries, std::size_t& bytes_read) {
  std::ostringstream banners;  // keep the open/close lines out of the report
  std::streambuf* const console = std::cout.rdbuf(banners.rdbuf());
  const std::clock_t start = std::clock();
  demo_filesystem fs;
  fs.open();
  bytes_read = 0;
  for (const stored_entry& e : entries) bytes_read += read_resource(fs, e.name).size();
  fs.close();
  const double elapsed = seconds_since(start);
  std::cout.rdbuf(console);
  return elapsed;
}

// The fastest round: the one least disturbed by whatever else the machine
// was doing.
double fastest(const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); }

}  // namespace

int main() {
  const fs::path dir = fs::temp_directory_path() / ("kestrune-bench-" + std::to_string(std::random_device{}()));
  fs::create_directories(dir);
  fs::current_path(dir);

  std::mt19937 rng(42);
  std::vector<archive_source> sources;
  std::uint64_t total = 0;
  for (std::size_t i = 0; i < entry_count; ++i) {
    sources.push_back({"data/entry" + std::to_string(i) + ".bin", make_content(i, rng)});
    total += sources.back().bytes.size();
  }
  std::string error;
  if (!write_archive("demo.dat", sources, error)) {
    std::cerr << "bench_archive: " << error << std::endl;
    return 1;
  }
  sources.clear();
  const std::vector<stored_entry> entries = stored_entries("demo.dat");

  std::vector<double> zlib_times, reader_times;
  std::size_t bytes_read = 0;
  time_uncompress(entries);  // warm the page cache and the allocator once
  for (int r = 0; r < rounds; ++r) {
    zlib_times.push_back(time_uncompress(entries));
    reader_times.push_back(time_reader(entries, bytes_read));
  }
  fs::current_path(fs::temp_directory_path());
  fs::remove_all(dir);
  if (bytes_read != total) {
    std::cerr << "bench_archive: read " << bytes_read << " bytes, expected " << total << std::endl;
    return 1;
  }

  const double zlib_s = fastest(zlib_times), reader_s = fastest(reader_times);
  std::uint64_t compressed = 0;
  for (const stored_entry& e : entries) compressed += e.compressed.size();
  std::printf("bench_archive: %zu entries, %.1f MB uncompressed, %.1f MB compressed\n",
              entries.size(), total / 1e6, compressed / 1e6);
  std::printf("bench_archive: zlib uncompress %.1f ms, open + read every entry %.1f ms "
              "(processor time, fastest of %d rounds)\n",
              zlib_s * 1e3, reader_s * 1e3, rounds);
  std::printf("bench_archive: ratio %.3f (goal <= 1.10)\n", reader_s / zlib_s);
  return 0;
}
