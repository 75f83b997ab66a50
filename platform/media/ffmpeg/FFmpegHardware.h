#pragma once
// The hardware HEVC encoder of this machine, if one opens.

#include <optional>
#include <string>

namespace vx::ffmpeg {

// "hevc_nvenc" or "hevc_vaapi"; asked once per process.
const std::optional<std::string>& hardwareHEVCEncoder();

// Whether the encoder takes frames in VAAPI surfaces rather than in memory.
bool isVAAPIEncoder(const std::string& name);

}  // namespace vx::ffmpeg
