#include "appmodel/LostTrackMessage.h"

#include <gtest/gtest.h>

namespace vx {
namespace {

TEST(LostTrackMessageTest, NamesTheLostTracksMicrophoneFirst) {
  struct Case {
    std::optional<bool> microphone, camera;
    std::optional<std::string> message;
  };
  const std::string tail =
      " recorded nothing in this take. Check it is connected and turned on in your desktop's settings, "
      "then record again.";
  const Case cases[] = {
      {std::nullopt, std::nullopt, std::nullopt},       {false, false, std::nullopt},
      {true, std::nullopt, "The microphone" + tail},    {false, true, "The camera" + tail},
      {true, true, "The microphone and camera" + tail},
  };
  for (const Case& c : cases) {
    CaptureHealth health;
    health.microphoneLost = c.microphone;
    health.cameraLost = c.camera;
    EXPECT_EQ(lostTrackMessage(health), c.message);
  }
}

}  // namespace
}  // namespace vx
