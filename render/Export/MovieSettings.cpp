#include "render/Export/MovieSettings.h"

namespace vx::MovieSettings {

namespace {
constexpr std::int64_t kKeyFrameSeconds = 2;
constexpr std::int64_t kAudioBitRate = 192'000;
constexpr int kAudioSampleRate = 48'000;
constexpr int kAudioChannels = 2;
}  // namespace

MovieFileOptions fileOptions(const ExportSettings& settings) {
  const bool mov = settings.container == ExportContainer::mov;
  return {mov ? MovieFileType::quickTime : MovieFileType::mpeg4, !mov};
}

VideoSettings videoSettings(const ExportSettings& settings, Size2 canvas) {
  VideoSettings v;
  v.width = canvas.width;
  v.height = canvas.height;
  switch (settings.codec) {
    case VideoCodecChoice::h264:
      v.codec = VideoCodec::h264;
      v.compression.profileLevel = VideoProfile::h264High;
      break;
    case VideoCodecChoice::hevc:
      v.codec = VideoCodec::hevc;
      v.compression.profileLevel = VideoProfile::hevcMain;
      break;
    case VideoCodecChoice::proRes422:
      v.codec = VideoCodec::proRes422;
      v.compression = {};
      v.compression.profileLevel = VideoProfile::proRes422;
      return v;
  }
  v.compression.averageBitRate = settings.bitrate();
  v.compression.maxKeyFrameInterval = kKeyFrameSeconds * settings.fps;
  v.compression.allowFrameReordering = true;
  v.expectedFrameRate = settings.fps;
  return v;
}

AudioSettings audioSettings() { return {kAudioSampleRate, kAudioChannels, kAudioBitRate}; }

}  // namespace vx::MovieSettings
