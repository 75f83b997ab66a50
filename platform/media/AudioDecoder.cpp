// Whole-track decoding as interleaved blocks, over the streaming audio reader.
#include "platform/media/AudioDecoder.h"

#include <vector>

#include "platform/media/AudioFileReader.h"

namespace vx {
namespace {

constexpr std::int64_t kBlockFrames = 4096;

std::expected<AudioDecodeResult, MediaError> decodeAll(
    std::expected<std::unique_ptr<AudioFileReader>, MediaError> opened, const AudioBlockSink& sink) {
  if (!opened) {
    if (opened.error().kind() == MediaError::Kind::noTrack) return AudioDecodeResult{};
    return std::unexpected(opened.error());
  }
  AudioFileReader& reader = **opened;
  const auto channels = static_cast<std::size_t>(reader.channels());
  AudioDecodeResult result{true, 0};
  PlanarAudio planar;
  std::vector<float> interleaved;
  for (;;) {
    auto read = reader.read(planar, kBlockFrames);
    if (!read) return std::unexpected(read.error());
    const auto frames = static_cast<std::size_t>(*read);
    if (frames == 0) break;
    interleaved.resize(frames * channels);
    for (std::size_t c = 0; c < channels; ++c) {
      for (std::size_t i = 0; i < frames; ++i) interleaved[i * channels + c] = planar[c][i];
    }
    result.frames += *read;
    if (!sink(interleaved)) break;
  }
  return result;
}

}  // namespace

std::expected<AudioDecodeResult, MediaError> decodeAudioFile(const std::filesystem::path& path,
                                                             AudioDecodeFormat format,
                                                             const AudioBlockSink& sink) {
  return decodeAll(AudioFileReader::open(path, {format.sampleRate, format.channels}), sink);
}

std::expected<AudioDecodeResult, MediaError> decodeAudioBytes(std::string_view bytes,
                                                              AudioDecodeFormat format,
                                                              const AudioBlockSink& sink) {
  return decodeAll(AudioFileReader::openBytes(std::string(bytes), {format.sampleRate, format.channels}),
                   sink);
}

}  // namespace vx
