#pragma once
// The sound server's library is loaded with the first stream, list, player or probe. A launch loads
// it ahead, on a thread of its own, while the interface starts: the first probe then finds it there.

#include <expected>

#include "platform/audio/AudioError.h"

namespace vx::AudioLoading {

// Loads the sound server's part of the program; its reason when it cannot be loaded.
std::expected<void, AudioError> load();

}  // namespace vx::AudioLoading
