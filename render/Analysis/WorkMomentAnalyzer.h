#pragma once
// The moments of work of a recording whose desktop kept its clicks back (WorkMomentFinder), read
// from its screen movie: only the pictures the finder asks for are made, in one forward pass, each
// shrunk to a coarse grid straight from the decoder's planes, never converted to a full picture.

#include <filesystem>
#include <stop_token>
#include <vector>

#include "core/Metadata/ClickEvent.h"
#include "core/Metadata/RecordingMetadata.h"

namespace vx::WorkMomentAnalyzer {

// The inferred clicks for `metadata`, whose times and unit coordinates are those of `movie`, in
// time order; none when the movie cannot be read. A requested stop ends the pass, keeping what
// was found before it.
std::vector<ClickEvent> moments(const std::filesystem::path& movie, const RecordingMetadata& metadata,
                                std::stop_token stop = {});

}  // namespace vx::WorkMomentAnalyzer
