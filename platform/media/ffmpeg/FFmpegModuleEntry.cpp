// The media module's one entry.

#include "platform/media/ffmpeg/FFmpegModule.h"
#include "platform/module/Modules.h"

namespace vx {
namespace {
constexpr FFmpegModule kModule{&ffmpeg::openMovieFileWriter,  &ffmpeg::hasHardwareHEVC,
                               &ffmpeg::openAudioFileReader,  &ffmpeg::openAudioBytesReader,
                               &ffmpeg::createAudioFileWriter, &ffmpeg::openVideoTrackReader,
                               &ffmpeg::readMovieInfo,        &ffmpeg::writePassthrough};
}  // namespace
}  // namespace vx

VEXMARA_MODULE_ENTRY const vx::FFmpegModule* vexmaraMediaModule() { return &vx::kModule; }
