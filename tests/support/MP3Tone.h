#pragma once
// A second of a 440 Hz tone as MP3 bytes, standing in for what the speech service sends. Made once
// per test process by the ffmpeg tool; empty when it could not be made.

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>

namespace vx::testing {

inline const std::string& mp3Tone() {
  static const std::string bytes = [] {
    const auto file = std::filesystem::temp_directory_path() / ("vexmara-tone-" + std::to_string(::getpid()) + ".mp3");
    const std::string command = "ffmpeg -v error -y -f lavfi -i sine=frequency=440:duration=1 -c:a libmp3lame '" +
                                file.string() + "'";
    if (std::system(command.c_str()) != 0) return std::string();
    std::ifstream in(file, std::ios::binary);
    std::stringstream read;
    read << in.rdbuf();
    std::filesystem::remove(file);
    return read.str();
  }();
  return bytes;
}

}  // namespace vx::testing
