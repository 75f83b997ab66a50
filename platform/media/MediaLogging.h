#pragma once
// How a person asks for the media libraries' messages: VEXMARA_FFMPEG_LOG=warning, info, verbose or
// debug raises FFmpeg's log level, lets its hardware probes speak, and copies each export's encoder
// line from the system log to standard error.

namespace vx {

inline constexpr const char* kFFmpegLogVariable = "VEXMARA_FFMPEG_LOG";

}  // namespace vx
