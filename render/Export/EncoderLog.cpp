#include "render/Export/EncoderLog.h"

#include <syslog.h>

#include <cstdlib>

#include <fmt/format.h>

#include "platform/media/MediaLogging.h"

namespace vx::EncoderLog {

namespace {

const char* codecName(VideoCodec codec) {
  switch (codec) {
    case VideoCodec::h264:
      return "H.264";
    case VideoCodec::hevc:
      return "HEVC";
    case VideoCodec::proRes422:
      return "ProRes 422";
  }
  return "video";
}

}  // namespace

std::string line(VideoCodec codec, const VideoEncoderChoice& choice) {
  std::string text = fmt::format("Vexmara export: {} with {}", codecName(codec), choice.name);
  if (choice.isHardware) return text + " (hardware)";
  if (!choice.passedOver.empty()) text += fmt::format(" ({})", choice.passedOver);
  return text;
}

void write(const MovieWriter& writer, VideoCodec codec) {
  const auto choice = writer.videoEncoder();
  if (!choice) return;
  const std::string text = line(codec, *choice);
  // On standard error too only when FFmpeg's messages were asked for: every export would otherwise
  // print it, the reason a hardware encoder was passed over with it.
  openlog("vexmara", std::getenv(kFFmpegLogVariable) ? LOG_PERROR : 0, LOG_USER);
  syslog(LOG_INFO, "%s", text.c_str());
  closelog();
}

}  // namespace vx::EncoderLog
