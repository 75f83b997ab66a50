#include "appmodel/NewRecordingDocument.h"

#include <gtest/gtest.h>

namespace vx {
namespace {

TEST(NewRecordingDocumentTest, CanvasFollowsTheAspectLock) {
  struct Case {
    AspectLock lock;
    Size2 capture;
    Size2 canvas;
    std::optional<std::string> presetID;
  };
  const Case cases[] = {
      {AspectLock::free, {2560, 1600}, {1728, 1080}, std::nullopt},
      {AspectLock::free, {1920, 1080}, {1920, 1080}, "youtube-1080"},
      {AspectLock::free, {3840, 2160}, {1920, 1080}, "youtube-1080"},
  };
  for (const Case& c : cases) {
    const auto canvas = NewRecordingDocument::canvas(c.lock, c.capture);
    EXPECT_EQ(canvas.size, c.canvas) << c.capture.width;
    EXPECT_FALSE(canvas.preset);
    CaptureResult result;
    result.captureSize = c.capture;
    const DemoProject project = NewRecordingDocument::make(result, DemoMode::website, canvas, "n", "recording.mov", {});
    EXPECT_EQ(project.export_.size, c.canvas);
    EXPECT_EQ(project.export_.presetID, c.presetID);
  }

  // A lock with a matching preset takes the preset's size; the fixed shapes without one are 1080
  // high and an even width rounded from the half.
  for (const AspectLock lock : {AspectLock::widescreen, AspectLock::vertical, AspectLock::square,
                                AspectLock::portrait, AspectLock::classic}) {
    const auto canvas = NewRecordingDocument::canvas(lock, {2560, 1600});
    if (const auto preset = ExportPreset::matching(lock)) {
      EXPECT_EQ(canvas.size, preset->size);
      EXPECT_EQ(canvas.preset, preset);
      continue;
    }
    EXPECT_EQ(canvas.size.height, 1080);
    const std::int64_t widths[] = {1920, 608, 1080, 864, 1440};
    EXPECT_EQ(canvas.size.width, widths[static_cast<int>(lock) - 1]);
  }
}

TEST(NewRecordingDocumentTest, ADocumentStartsFromTheRecording) {
  CaptureResult result;
  result.captureSize = {1280, 720};
  result.duration = 4.5;
  result.metadata.duration = 4.5;
  result.metadata.captureSize = {1280, 720};
  const Date now = Date(std::chrono::seconds(1'800'000'000));
  const auto canvas = NewRecordingDocument::canvas(AspectLock::free, result.captureSize);
  const DemoProject project =
      NewRecordingDocument::make(result, DemoMode::terminal, canvas, "My demo", "recording.mov", now);
  EXPECT_EQ(project.name, "My demo");
  EXPECT_EQ(project.mode, DemoMode::terminal);
  EXPECT_EQ(project.createdAt, now);
  EXPECT_EQ(project.modifiedAt, now);
  EXPECT_EQ(project.sourceSize, (Size2{1280, 720}));
  EXPECT_EQ(project.canvas, (Size2{1920, 1080}));
  EXPECT_DOUBLE_EQ(project.timeline.duration(), 4.5);
  EXPECT_EQ(project.timeline.clips.at(0).asset, "recording.mov");
  EXPECT_EQ(project.assetDurations, (std::map<std::string, double>{{"recording.mov", 4.5}}));
  EXPECT_EQ(project.metadata, result.metadata);
  EXPECT_EQ(project.background, DemoProject::defaultBackground());
  EXPECT_FALSE(project.camera.isEnabled);
  EXPECT_FALSE(project.cameraAsset);
  EXPECT_TRUE(project.audioTracks.empty());
  EXPECT_FALSE(project.export_.includeWatermark);
  EXPECT_NE(project.id, UUID{});
}

}  // namespace
}  // namespace vx
