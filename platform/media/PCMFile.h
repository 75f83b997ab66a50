#pragma once
// Uncompressed 32-bit float audio files (Core Audio Format) written through libsndfile.

#include <expected>
#include <span>

#include "platform/media/MediaError.h"

namespace vx {

// Writes interleaved `samples` as a CAF file of 32-bit floats into the open, empty file `fd`
// (which stays open).
std::expected<void, MediaError> writeFloatCAF(int fd, std::span<const float> samples, int sampleRate,
                                              int channels);

}  // namespace vx
