#pragma once
// The system-log line a movie export leaves about its video encoder: which one it runs on, and why
// a hardware encoder was passed over, so that a slow export on a computer without a usable GPU
// encoder is told from one that has it.

#include <string>

#include "platform/media/EncoderSettings.h"
#include "platform/media/MovieWriter.h"

namespace vx::EncoderLog {

// "Vexmara export: H.264 with libx264 (h264_vaapi: no VAAPI device (...))".
std::string line(VideoCodec codec, const VideoEncoderChoice& choice);

// Writes the line for `writer`'s video encoder to the system log (and standard error when asked
// for), once writing has started; nothing for a writer without video.
void write(const MovieWriter& writer, VideoCodec codec);

}  // namespace vx::EncoderLog
