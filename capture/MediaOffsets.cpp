#include "capture/MediaOffsets.h"

#include <cmath>

#include "core/Util/JSONCoding.h"

namespace vx {

namespace {

std::optional<double> believable(std::optional<double> seconds) {
  if (!seconds || !std::isfinite(*seconds) || std::abs(*seconds) > MediaOffsets::kLargest) return std::nullopt;
  return seconds;
}

std::optional<double> offset(std::optional<double> start, std::optional<double> videoStart) {
  if (!start || !videoStart) return std::nullopt;
  return believable(*start - *videoStart);
}

}  // namespace

MediaOffsets MediaOffsets::between(const MediaRecorderPart::Output& take,
                                   std::optional<double> videoStartHostTime) {
  MediaOffsets offsets;
  if (take.microphoneURL) offsets.microphone = offset(take.microphoneStartHostTime, videoStartHostTime);
  if (take.cameraURL) offsets.camera = offset(take.cameraStartHostTime, videoStartHostTime);
  return offsets;
}

MediaOffsets MediaOffsets::decode(const JSONReader& r) {
  MediaOffsets offsets;
  offsets.microphone = r.optional<double>("microphone");
  offsets.camera = r.optional<double>("camera");
  return offsets;
}

void MediaOffsets::encode(JSONWriter& w) const {
  w.set("microphone", microphone);
  w.set("camera", camera);
}

std::string MediaOffsets::toJSON() const {
  return encodeJSON(*this, JSONLayout::fieldOrder).value_or(std::string());
}

MediaOffsets MediaOffsets::fromJSON(std::string_view text) {
  auto decoded = decodeJSON<MediaOffsets>(text);
  if (!decoded) return {};
  return {believable(decoded->microphone), believable(decoded->camera)};
}

}  // namespace vx
