#pragma once
// The short synthesised click the mix puts at each recorded click: a fixed recipe (a decaying
// 3100 Hz tone, a 170 Hz thump and a burst of filtered noise), so every project's clicks sound
// alike, written once into the package's assets folder.

#include <expected>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace vx::ClickSound {

inline constexpr std::string_view assetName = "click-sound-v1.caf";
inline constexpr double duration = 0.07;
inline constexpr int sampleRate = 48'000;

// 3360 samples, one channel, peak magnitude 0.6.
std::vector<float> samples();

// Writes the samples as a CAF file of 32-bit floats at 48 kHz, creating the folders that hold it;
// the file appears whole or not at all. The error is a sentence for the mix to report.
std::expected<void, std::string> write(const std::filesystem::path& destination);

}  // namespace vx::ClickSound
