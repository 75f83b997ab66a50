#pragma once
// The file name of an enhanced copy. It carries the source's own name and extension and a
// fingerprint of the source file (its name, size and modification time), so that "voice.caf" and
// "voice.m4a" never share a copy and a replaced recording never finds the copy of the old one, and
// then the enhancer's name for the settings ("…-enhanced-v8_100_60_c_n_iso_-20_24_-1.m4a").

#include <filesystem>
#include <optional>
#include <string>

#include "render/Audio/AudioEnhancer.h"

namespace vx::EnhancedCopyName {

// 16 hexadecimal digits naming this version of the file; none when it cannot be read.
std::optional<std::string> fingerprint(const std::filesystem::path& source);

// "voice.caf" with fingerprint F gives "voice-caf-F-enhanced-<token>.m4a".
std::string of(const std::string& assetName, const std::string& fingerprint, const AudioEnhancer::Settings& settings);

}  // namespace vx::EnhancedCopyName
