#include "capture/png_encoder.h"

#include <libdeflate.h>

#include <cstddef>
#include <cstring>

#include "capture/capture_texts.h"

namespace {

// Measured on rendered frames at 640x360 (a smooth gradient and a detailed
// noise field), single-threaded, against stb_image_write's files of the
// same frames (7.3 KB and 487 KB):
//   FFmpeg's encoder, up filter, zlib level 2:  1.9 ms  4.6 KB, 17.4 ms 368 KB
//   up filter, libdeflate level 1:              1.5 ms  2.3 KB,  6.3 ms 371 KB
//   up filter, libdeflate level 2:              1.7 ms  2.2 KB,  9.5 ms 360 KB
//   Paeth filter, libdeflate level 1:           2.5 ms  1.7 KB,  7.0 ms 364 KB
// The sub filter and no filter gave larger files at the same cost. Level 1
// with the up filter is the fastest that stays well under stb's sizes.
constexpr int deflate_level = 1;
constexpr std::uint8_t up_filter = 2;
constexpr std::uint8_t colour_type_rgb = 2;

constexpr std::uint8_t signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};

void put_u32(std::vector<std::uint8_t>& out, std::uint32_t value) {
  const std::uint8_t bytes[4] = {static_cast<std::uint8_t>(value >> 24), static_cast<std::uint8_t>(value >> 16),
                                 static_cast<std::uint8_t>(value >> 8), static_cast<std::uint8_t>(value)};
  out.insert(out.end(), bytes, bytes + 4);
}

// A chunk whose data already sits at the end of `out`, after its length
// and type: the length is filled in and the CRC (over type and data)
// appended.
void close_chunk(std::vector<std::uint8_t>& out, std::size_t chunk_start) {
  const std::size_t type_start = chunk_start + 4;
  const std::size_t data_size = out.size() - type_start - 4;
  const std::uint32_t length = static_cast<std::uint32_t>(data_size);
  out[chunk_start] = static_cast<std::uint8_t>(length >> 24);
  out[chunk_start + 1] = static_cast<std::uint8_t>(length >> 16);
  out[chunk_start + 2] = static_cast<std::uint8_t>(length >> 8);
  out[chunk_start + 3] = static_cast<std::uint8_t>(length);
  put_u32(out, libdeflate_crc32(0, out.data() + type_start, out.size() - type_start));
}

std::size_t open_chunk(std::vector<std::uint8_t>& out, const char (&type)[5]) {
  const std::size_t start = out.size();
  put_u32(out, 0);
  out.insert(out.end(), type, type + 4);
  return start;
}

}  // namespace

struct png_encoder_state {
  std::string error;
  std::int32_t width = 0;
  std::int32_t height = 0;
  libdeflate_compressor* compressor = nullptr;
  // The rows as PNG filters them: a filter byte, then the row's RGB
  // bytes less the row above's.
  std::vector<std::uint8_t> filtered;

  ~png_encoder_state() { libdeflate_free_compressor(compressor); }

  bool fail(const std::string& what) {
    if (error.empty()) error = std::string(capture_texts::encoder_failed) + what;
    return false;
  }

  void filter_rows(const std::uint8_t* bgra_bottom_up);
};

png_encoder::png_encoder() : st(new png_encoder_state) {}
png_encoder::~png_encoder() = default;

const std::string& png_encoder::error() const { return st->error; }

bool png_encoder::open(std::int32_t width, std::int32_t height) {
  if (width <= 0 || height <= 0) return st->fail("png: no pixels");
  st->compressor = libdeflate_alloc_compressor(deflate_level);
  if (st->compressor == nullptr) return st->fail("png: out of memory");
  st->width = width;
  st->height = height;
  const std::size_t row_bytes = static_cast<std::size_t>(width) * 3;
  st->filtered.resize((row_bytes + 1) * static_cast<std::size_t>(height));
  return true;
}

// GL reads rows bottom up: the file's first row is the last one read, and
// the row above a row in the file is the one after it in memory. The up
// filter subtracts byte from byte, so it is taken on the BGRA rows and
// the difference reordered to RGB in the same pass. The first row's
// "above" is zeros, as PNG defines it: that row goes as it is.
void png_encoder_state::filter_rows(const std::uint8_t* bgra_bottom_up) {
  const std::size_t source_stride = static_cast<std::size_t>(width) * 4;
  std::uint8_t* out = filtered.data();
  for (std::int32_t y = 0; y < height; ++y) {
    const std::uint8_t* current = bgra_bottom_up + static_cast<std::size_t>(height - 1 - y) * source_stride;
    const std::uint8_t* above = y == 0 ? nullptr : current + source_stride;
    *out++ = up_filter;
    if (above == nullptr) {
      for (std::int32_t x = 0; x < width; ++x, current += 4, out += 3) {
        out[0] = current[2];
        out[1] = current[1];
        out[2] = current[0];
      }
      continue;
    }
    for (std::int32_t x = 0; x < width; ++x, current += 4, above += 4, out += 3) {
      out[0] = static_cast<std::uint8_t>(current[2] - above[2]);
      out[1] = static_cast<std::uint8_t>(current[1] - above[1]);
      out[2] = static_cast<std::uint8_t>(current[0] - above[0]);
    }
  }
}

bool png_encoder::encode(const std::uint8_t* bgra_bottom_up, std::vector<std::uint8_t>& png) {
  if (st->compressor == nullptr) return false;
  st->filter_rows(bgra_bottom_up);
  const std::size_t bound = libdeflate_zlib_compress_bound(st->compressor, st->filtered.size());
  png.clear();
  png.reserve(sizeof signature + 25 + 12 + bound + 12);
  png.insert(png.end(), signature, signature + sizeof signature);

  std::size_t chunk = open_chunk(png, "IHDR");
  put_u32(png, static_cast<std::uint32_t>(st->width));
  put_u32(png, static_cast<std::uint32_t>(st->height));
  // 8 bits a channel, RGB, deflate, adaptive filtering, not interlaced.
  png.insert(png.end(), {8, colour_type_rgb, 0, 0, 0});
  close_chunk(png, chunk);

  chunk = open_chunk(png, "IDAT");
  const std::size_t data_start = png.size();
  png.resize(data_start + bound);
  const std::size_t packed =
      libdeflate_zlib_compress(st->compressor, st->filtered.data(), st->filtered.size(), png.data() + data_start, bound);
  if (packed == 0) return st->fail("png: the frame did not fit its compressed size");
  // One chunk holds at most 2^31 - 1 bytes: only a frame of well over 700
  // million pixels could deflate to more.
  if (packed > 0x7fffffffu) return st->fail("png: the frame is too large");
  png.resize(data_start + packed);
  close_chunk(png, chunk);

  close_chunk(png, open_chunk(png, "IEND"));
  return true;
}
