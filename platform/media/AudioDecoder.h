#pragma once
// Decoding the first audio track of a media file (a movie, an MP3, a CAF) to 32-bit float PCM in a
// chosen rate and channel count, streamed block by block so that a long file is never held whole.
// Files are opened through the file protocol and a fixed list of audio and movie containers only.

#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <span>
#include <string_view>

#include "platform/media/MediaError.h"

namespace vx {

struct AudioDecodeFormat {
  int sampleRate = 48'000;
  int channels = 2;
};

struct AudioDecodeResult {
  // False when the file has no audio track; nothing was decoded then.
  bool hasAudioTrack = false;
  // Frames handed to the sink.
  std::int64_t frames = 0;
};

// Interleaved frames in the asked format, valid during the call. Returning false ends decoding early.
using AudioBlockSink = std::function<bool(std::span<const float> samples)>;

std::expected<AudioDecodeResult, MediaError> decodeAudioFile(const std::filesystem::path& path,
                                                             AudioDecodeFormat format, const AudioBlockSink& sink);
// The same over encoded bytes in memory (an MP3 the speech service sent).
std::expected<AudioDecodeResult, MediaError> decodeAudioBytes(std::string_view bytes, AudioDecodeFormat format,
                                                              const AudioBlockSink& sink);

}  // namespace vx
