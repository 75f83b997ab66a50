#pragma once
// A 440 Hz tone as MP3 bytes, standing in for what the speech service sends: a second of it unless
// asked for longer. Made once per length and test process by the ffmpeg tool; empty when it could
// not be made.

#include <unistd.h>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <sstream>
#include <string>

namespace vx::testing {

inline const std::string& mp3Tone(int seconds = 1) {
  static std::mutex mutex;
  static std::map<int, std::string> made;
  std::lock_guard lock(mutex);
  if (auto found = made.find(seconds); found != made.end()) return found->second;
  const auto file = std::filesystem::temp_directory_path() /
                    ("vexmara-tone-" + std::to_string(::getpid()) + "-" + std::to_string(seconds) + ".mp3");
  const std::string command =
      "ffmpeg -v error -y -f lavfi -i sine=frequency=440:duration=" + std::to_string(seconds) +
      " -c:a libmp3lame '" + file.string() + "'";
  std::string bytes;
  if (std::system(command.c_str()) == 0) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream read;
    read << in.rdbuf();
    bytes = read.str();
  }
  std::error_code ignored;
  std::filesystem::remove(file, ignored);
  return made.emplace(seconds, std::move(bytes)).first->second;
}

}  // namespace vx::testing
