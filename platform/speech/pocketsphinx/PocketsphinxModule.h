#pragma once
// What the speech module (vexmara-speech.so, with pocketsphinx) gives the program.

#include <expected>
#include <filesystem>
#include <memory>
#include <string_view>

#include "platform/speech/SpeechRecognizer.h"

namespace vx {

struct PocketsphinxModule {
  static constexpr std::string_view kName = "vexmara-speech";
  static constexpr const char* kEntry = "vexmaraSpeechModule";

  std::expected<std::unique_ptr<SpeechRecognizer>, SpeechError> (*makeRecognizer)(
      std::string_view localeIdentifier, const std::filesystem::path& modelDirectory);
};

}  // namespace vx
