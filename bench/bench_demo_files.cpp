/*
 * Writes files whole, replacing old content; the silent WAV is built in memory and goes out
 * through write_file.
 */
#include "bench_demo_files.h"

#include <cstdint>
#include <fstream>

void write_file(const std::string& name, const std::string& text) {
  std::ofstream out(name, std::ios::binary);
  out << text;
}

void write_silence(const std::string& name, int seconds) {
  const std::uint32_t rate = 44100;
  const std::uint32_t data_size = rate * 2 * static_cast<std::uint32_t>(seconds);
  std::string header = "RIFF";
  // The shifts put the low byte first, as RIFF needs, whatever the host's byte order.
  auto add32 = [&header](std::uint32_t v) {
    for (int i = 0; i < 4; ++i) header += static_cast<char>((v >> (8 * i)) & 0xff);
  };
  auto add16 = [&header](std::uint16_t v) {
    header += static_cast<char>(v & 0xff);
    header += static_cast<char>(v >> 8);
  };
  // Counts what follows this field: 36 more header bytes plus the samples, 88236 for one second.
  add32(36 + data_size);
  header += "WAVEfmt ";
  add32(16);
  add16(1);
  add16(1);
  add32(rate);
  add32(rate * 2);
  add16(2);
  add16(16);
  header += "data";
  add32(data_size);
  write_file(name, header + std::string(data_size, '\0'));
}
