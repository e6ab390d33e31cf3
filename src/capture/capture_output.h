#pragma once
// Where a capture is written: a temporary name beside the requested one,
// renamed into place only when complete, removed otherwise. An existing
// file of the requested name survives until the new one is whole. Every
// name taken and given is UTF-8.

#include <cstdint>
#include <string>
#include <system_error>
#include <vector>

enum class output_kind { unsupported, h264_aac, vp9_opus, png_sequence };

class capture_output {
public:
  capture_output() = default;
  ~capture_output();
  capture_output(const capture_output&) = delete;
  capture_output& operator=(const capture_output&) = delete;

  // The kind is read from the name: .mp4, .mkv, .mov, .webm, or a .png
  // pattern. The name is made absolute, so that entering the demo's folder
  // later does not move it.
  bool choose(const std::string& requested);
  output_kind kind() const { return kind_; }
  // The name was a .png one with a % but not one frame number field.
  bool bad_pattern() const { return bad_pattern_; }
  const std::string& final_path() const { return final_path_; }

  // Removes partial outputs of captures to the same place whose process
  // is gone (a capture killed outright cannot remove its own), then makes
  // the temporary place.
  bool prepare(std::string& error);
  // The video file, or the PNG pattern (in FFmpeg's syntax), at its
  // temporary place.
  const std::string& temporary_path() const { return temporary_path_; }
  // The soundtrack written beside a PNG sequence, at its temporary place.
  std::string temporary_soundtrack() const;
  // Puts the output in place. A PNG sequence goes in whole or not at all:
  // when a frame cannot be moved, the frames already moved are taken back
  // and the files they replaced restored.
  bool commit(std::string& error);
  void discard();
  // What the committed output holds, in bytes.
  std::uintmax_t bytes() const { return bytes_; }

private:
  bool commit_sequence(std::error_code& code);

  output_kind kind_ = output_kind::unsupported;
  std::string final_path_;
  std::string temporary_path_;
  std::string temporary_folder_;  // PNG sequences only
  // The folders prepare() made for a PNG sequence, the deepest first.
  std::vector<std::string> created_folders_;
  bool bad_pattern_ = false;
  bool prepared_ = false;
  std::uintmax_t bytes_ = 0;
};
