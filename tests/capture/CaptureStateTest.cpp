#include <gtest/gtest.h>

#include "capture/CaptureResult.h"
#include "capture/CaptureState.h"

namespace vx {
namespace {

TEST(CaptureState, ComparedByCaseAndCountdownSeconds) {
  const std::vector<CaptureState> distinct = {CaptureState::countdown(3), CaptureState::countdown(2),
                                              CaptureState::idle(),       CaptureState::recording(),
                                              CaptureState::paused(),     CaptureState::finishing()};
  for (std::size_t i = 0; i < distinct.size(); ++i) {
    for (std::size_t j = 0; j < distinct.size(); ++j)
      EXPECT_EQ(distinct[i] == distinct[j], i == j) << i << " " << j;
  }
  EXPECT_EQ(CaptureState::countdown(2), CaptureState::countdown(2));
  EXPECT_EQ(CaptureState(), CaptureState::idle());
}

TEST(CaptureResult, OffsetsStartAbsentUntilSet) {
  CaptureResult result("/r/recording.mov", "/r/microphone.m4a", std::nullopt, RecordingMetadata(12.5),
                       {3024, 1964}, 12.5, 60);
  EXPECT_FALSE(result.microphoneOffset);
  EXPECT_FALSE(result.cameraOffset);
  result.microphoneOffset = 0.04;
  EXPECT_EQ(result.microphoneOffset, 0.04);
  EXPECT_FALSE(result.cameraOffset);
}

}  // namespace
}  // namespace vx
