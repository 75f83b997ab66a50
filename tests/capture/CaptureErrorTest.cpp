#include <gtest/gtest.h>

#include "capture/CaptureError.h"

namespace vx {
namespace {

TEST(CaptureError, EachCaseHasItsSentence) {
  const std::vector<std::pair<CaptureError, std::string>> cases = {
      {CaptureError::writerFailed("microphone format unavailable"),
       "Could not write the recording: microphone format unavailable"},
      {CaptureError::permissionDenied(), "Vexmara needs Screen Recording permission to capture your screen."},
      {CaptureError::noContent(), "No displays or windows are available to record."},
      {CaptureError::targetUnavailable(), "That window or display is no longer available."},
      {CaptureError::alreadyRecording(), "A recording is already in progress."},
      {CaptureError::notRecording(), "There is no recording in progress."},
  };
  for (const auto& [error, sentence] : cases) EXPECT_EQ(error.message(), sentence);
}

TEST(CaptureError, WriterFailuresDifferByTheirPhrase) {
  EXPECT_EQ(CaptureError::writerFailed("no segments"), CaptureError::writerFailed("no segments"));
  EXPECT_NE(CaptureError::writerFailed("no segments"), CaptureError::writerFailed("segment join failed"));
  EXPECT_EQ(CaptureError::writerFailed("no segments").kind(), CaptureError::Kind::writerFailed);
  EXPECT_EQ(CaptureError::notRecording().detail(), "");
}

}  // namespace
}  // namespace vx
