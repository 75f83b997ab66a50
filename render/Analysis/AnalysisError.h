#pragma once
// The failures that end a movie analysis (faces, scene changes); a picture that cannot be read or
// analysed only leaves its time without a result.

#include <string_view>

namespace vx {

enum class AnalysisError {
  movieUnreadable,  // the movie could not be opened or its length read
  invalidInterval,  // the sampling interval is not a positive number of seconds, or too small to use
  cancelled,        // the task running the analysis was cancelled
};

std::string_view message(AnalysisError error);

}  // namespace vx
