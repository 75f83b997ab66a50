#include "core/Director/CameraDirector/BeatLabeling.h"

namespace vx {

std::string_view message(BeatLabelingError error) {
  switch (error) {
    case BeatLabelingError::cancelled:
      return "The camera direction was cancelled before the on-device AI answered.";
    case BeatLabelingError::timedOut:
      return "The on-device AI didn't answer in time.";
    case BeatLabelingError::failed:
      return "The on-device AI couldn't label the recording.";
  }
  return {};
}

std::expected<std::vector<BeatLabel>, BeatLabelingError> NoModelBeatLabeling::labels(std::span<const Beat>,
                                                                                     double,
                                                                                     std::stop_token) {
  return std::vector<BeatLabel>{};
}

}  // namespace vx
