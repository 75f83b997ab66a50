#include "render/Analysis/AnalysisError.h"

namespace vx {

std::string_view message(AnalysisError error) {
  switch (error) {
    case AnalysisError::movieUnreadable:
      return "The movie could not be read.";
    case AnalysisError::invalidInterval:
      return "The sampling interval must be at least a thousandth of a second.";
    case AnalysisError::cancelled:
      return "The analysis was cancelled.";
  }
  return "The movie could not be read.";
}

}  // namespace vx
