#include "appmodel/LostTrackMessage.h"

#include <vector>

namespace vx {

std::optional<std::string> lostTrackMessage(const CaptureHealth& health) {
  std::vector<std::string> lost;
  // A device that stopped part-way recorded something; its loss was told as it happened.
  if (health.microphoneLost.value_or(false) && !health.microphoneLostAt) lost.emplace_back("microphone");
  if (health.cameraLost.value_or(false) && !health.cameraLostAt) lost.emplace_back("camera");
  if (lost.empty()) return std::nullopt;
  std::string names = lost.front();
  if (lost.size() > 1) names += " and " + lost.back();
  // "it" stays singular with both names, as the sentence is written.
  return "The " + names + " recorded nothing in this take. " +
         "Check it is connected and turned on in your desktop's settings, then record again.";
}

}  // namespace vx
