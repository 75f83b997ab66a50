#pragma once
// The media module (FFmpeg and its codecs) is loaded with the first movie or audio file. Whoever
// knows a movie is coming (an editor opening a project) loads it ahead, while other work goes on:
// the first movie then opens without waiting for it.

#include <expected>

#include "platform/media/MediaError.h"

namespace vx::MediaLoading {

// Loads the media part of the program; its reason when it cannot be loaded.
std::expected<void, MediaError> load();

}  // namespace vx::MediaLoading
