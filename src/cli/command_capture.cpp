// `kestrune capture [DIR] -o FILE`: the demo rendered offline, frame by
// frame at exact times, into a video with its music.

#include <cstdint>
#include <exception>
#include <filesystem>
#include <iostream>
#include <memory>
#include <string>
#include <system_error>

#include <CLI/CLI.hpp>

#include "capture/capture_driver.h"
#include "capture/capture_options.h"
#include "capture/capture_output.h"
#include "cli/cli_texts.h"
#include "cli/command.h"
#include "cli/command_line.h"
#include "cli/script_limit_options.h"

namespace {

// The capture names its files in UTF-8; a narrow argument is in the
// system's code page on Windows (and taken as it is elsewhere).
std::string utf8_argument(const std::string& native) {
  try {
    return std::filesystem::path(native).u8string();
  } catch (const std::exception&) {
    return native;
  }
}

std::string check_output_argument(const std::string& value) {
  capture_output output;
  if (output.choose(utf8_argument(value))) return {};
  return (output.bad_pattern() ? cli_texts::capture_bad_pattern : cli_texts::capture_unsupported_output) + value;
}

// The output is named from the folder the command was given in, so it is
// made absolute before the demo's folder is entered.
int capture_demo(capture_options options) {
  std::error_code error;
  const std::filesystem::path output = std::filesystem::absolute(options.output, error);
  options.output = error ? utf8_argument(options.output) : output.u8string();
  const int entered = enter_demo_folder(options.folder);
  if (entered != 0) return entered;
  const capture_status status = capture_driver(options).run();
  if (status == capture_status::usage) std::cerr << cli_texts::usage_hint << std::endl;
  return static_cast<int>(status);
}

}  // namespace

void register_capture_command(CLI::App& app, command_action& chosen) {
  auto options = std::make_shared<capture_options>();
  auto size = std::make_shared<std::string>();
  auto limits = std::make_shared<script_limits_choice>();
  CLI::App* capture = app.add_subcommand("capture", cli_texts::capture_help);
  capture->add_option("DIR", options->folder, cli_texts::dir_help)->check(check_folder_argument);
  capture->add_option("-o,--output", options->output, cli_texts::capture_output_help)
      ->required()
      ->check(check_output_argument);
  capture->add_option("--fps", options->fps, cli_texts::capture_fps_help)->check(CLI::Range(1, 1000));
  capture->add_option("--size", *size, cli_texts::capture_size_help)->check([](const std::string& value) {
    std::int32_t w = 0;
    std::int32_t h = 0;
    return parse_frame_size(value, w, h) ? std::string() : cli_texts::capture_bad_size + value;
  });
  capture->add_option("--from", options->from, cli_texts::capture_from_help)
      ->check(seconds_argument(latest_capture_time));
  capture->add_option("--to", options->to, cli_texts::capture_to_help)
      ->check(seconds_argument(latest_capture_time));
  capture->add_option("--crf", options->crf, cli_texts::capture_crf_help)->check(CLI::Range(0, 51));
  add_script_limit_options(*capture, limits);
  capture->callback([&chosen, options, size, capture, limits] {
    if (!size->empty()) parse_frame_size(*size, options->width, options->height);
    if (capture->count("--to") > 0 && options->from >= options->to) {
      throw CLI::ValidationError(cli_texts::capture_empty_range);
    }
    chosen = [options, limits] {
      apply_script_limits(*limits);
      return capture_demo(*options);
    };
  });
}
