#pragma once
// The decoded copy of a recording's voice while it is transcribed: "vexmara-speech-<UUID>.caf",
// created exclusively and readable by its owner alone, in $XDG_RUNTIME_DIR (the user's private
// runtime folder) or else in a private folder made for it, and removed with this object whatever
// the outcome.

#include <expected>
#include <filesystem>
#include <optional>
#include <string>

namespace vx {

class SpeechScratchFile {
 public:
  static constexpr std::string_view kPrefix = "vexmara-speech-";

  // Picks the folder and the name; the file itself is made by its writer (exclusively).
  static std::expected<SpeechScratchFile, std::string> reserve();
  // The same in `folder` (tests).
  static SpeechScratchFile reserveIn(const std::filesystem::path& folder);

  SpeechScratchFile(SpeechScratchFile&& other) noexcept;
  SpeechScratchFile& operator=(SpeechScratchFile&&) = delete;
  ~SpeechScratchFile();

  const std::filesystem::path& path() const { return path_; }

 private:
  SpeechScratchFile(std::filesystem::path path, std::optional<std::filesystem::path> ownFolder)
      : path_(std::move(path)), ownFolder_(std::move(ownFolder)) {}

  std::filesystem::path path_;
  // The private folder made for the file, removed with it.
  std::optional<std::filesystem::path> ownFolder_;
};

}  // namespace vx
