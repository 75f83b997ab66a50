#pragma once
// The hardware encoder of this machine for H.264 or HEVC, if one opens: one probe for both codecs.

#include <optional>
#include <string>

#include "platform/media/EncoderSettings.h"

namespace vx::ffmpeg {

class EncoderCalls;

// What the probe found for one codec: the hardware encoder that opened ("h264_vaapi",
// "hevc_vaapi", "hevc_nvenc"), or why none did ("no VAAPI device (No such file or directory)").
struct HardwareProbe {
  std::optional<std::string> encoder;
  std::string passedOver;
  bool operator==(const HardwareProbe&) const = default;
};

// Tries VAAPI (and for HEVC then NVENC) through `calls`, with a small picture. ProRes has no
// hardware encoder here and asks nothing.
HardwareProbe probeHardwareEncoder(VideoCodec codec, EncoderCalls& calls);

// The same through FFmpeg's calls, asked the first time a movie of that codec is encoded and kept
// for the process: devices do not come and go while it runs, and each probe opens one.
const HardwareProbe& hardwareEncoder(VideoCodec codec);

// Whether the encoder takes frames in VAAPI surfaces rather than in memory.
bool isVAAPIEncoder(const std::string& name);

}  // namespace vx::ffmpeg
