#include "appmodel/RecordingRecovery.h"

#include <gtest/gtest.h>

#include "AppModelFixtures.h"

namespace vx {
namespace {

namespace fs = std::filesystem;

TEST(RecordingRecoveryTest, JoinsTheSegmentsAndKeepsTheMarkerForTheBuild) {
  const fs::path recordings = testing::makeTestFolder("recovery-join");
  const fs::path folder = testing::makeUnfinishedRecording(recordings, {1.5, 1.5});
  // Two microphone files (the first in the store's order wins), and a camera file too short to keep.
  testing::makeMicrophoneFile(folder / "microphone.m4a", 2, false);
  testing::makeMicrophoneFile(folder / "microphone.mov", 2, false);
  testing::makeScreenMovie(folder / "camera.mov", 0.4);
  // Where the microphone and camera began against the picture, as the running recording kept it.
  testing::writeText(folder / "media-offsets.json", R"({"microphone":-0.3,"camera":0.2})");
  const auto found = RecoveryStore::findRecoverable(recordings);
  ASSERT_EQ(found.size(), 1u);
  EXPECT_FALSE(found[0].metadata);

  auto prepared = RecordingRecovery::prepare(found[0]);
  ASSERT_TRUE(prepared) << prepared.error().message();
  EXPECT_TRUE(prepared->refused.empty());
  EXPECT_FALSE(RecordingRecovery::refusalNotice(prepared->refused));
  // The camera was on and comes back without anything to show: that is said.
  EXPECT_EQ(prepared->missing,
            (std::vector<std::string>{"Too little of the camera's picture reached the disk "
                                      "before the recording ended: the recording comes back "
                                      "without it."}));
  const Notice notice = RecordingRecovery::recoveryNotice(*prepared);
  EXPECT_EQ(notice.message,
            std::string(RecordingRecovery::kRecoveredSentence) + "\n" + prepared->missing.front());
  const CaptureResult* result = &prepared->result;
  EXPECT_EQ(result->videoURL, folder / "recording.mov");
  const auto movie = testing::probeMovie(result->videoURL);
  ASSERT_TRUE(movie && movie->video());
  EXPECT_NEAR(movie->duration, 3, 0.2);
  EXPECT_EQ(result->microphoneURL, folder / "microphone.m4a");
  EXPECT_FALSE(result->cameraURL);
  EXPECT_EQ(result->microphoneOffset, -0.3);
  EXPECT_FALSE(result->cameraOffset);  // no camera came back
  EXPECT_EQ(result->captureSize, (Size2{320, 180}));
  EXPECT_EQ(result->fps, 30);
  EXPECT_DOUBLE_EQ(result->duration, 3);
  // No checkpoint: empty metadata of the manifest's size, lasting the estimate.
  EXPECT_DOUBLE_EQ(result->metadata.duration, 3);
  EXPECT_EQ(result->metadata.captureSize, (Size2{320, 180}));
  EXPECT_DOUBLE_EQ(result->metadata.scaleFactor, 2);
  EXPECT_TRUE(result->metadata.isEmpty());
  // No checkpoint: the health is rebuilt from the movie joined (its frames), with the unexpected end
  // at its length; the camera that came back too short to keep was not lost.
  CaptureHealth rebuilt;
  rebuilt.framesWritten = movie->video()->packets;
  rebuilt.captureLost = true;
  rebuilt.interruptions = 1;
  rebuilt.interruptedAt = {3};
  EXPECT_EQ(result->metadata.health, rebuilt);
  EXPECT_GT(rebuilt.framesWritten, 80);

  // Only a successful build takes the marker away: the recording is still offered.
  EXPECT_TRUE(fs::exists(folder / RecoveryStore::kMarkerFileName));
  EXPECT_EQ(RecoveryStore::findRecoverable(recordings).size(), 1u);
  fs::remove_all(recordings);
}

// A manifest that lists one segment fifty times and segments that are gone, and a segment file that
// is an HLS playlist of a movie elsewhere: each real segment is joined once, the playlist is refused
// and nothing of the movie it names comes in, and the recording lasts what was joined.
TEST(RecordingRecoveryTest, JoinsEachRealSegmentOnceAndRefusesAPlantedPlaylist) {
  const fs::path recordings = testing::makeTestFolder("recovery-planted");
  const fs::path folder = testing::makeUnfinishedRecording(recordings, {1, 1, 1});
  const fs::path elsewhere = testing::makeScreenMovie(recordings / "elsewhere.mov", 4);
  std::string playlist =
      "#EXTM3U\n#EXT-X-TARGETDURATION:4\n#EXTINF:4.0,\n" + elsewhere.string() + "\n#EXT-X-ENDLIST\n";
  // Padded past the size below which a segment file is not offered at all.
  playlist.insert(8, std::string(2000, '#') + "\n");
  testing::writeText(folder / "segment-001.mov", playlist);

  auto manifest = SegmentWriter::Manifest::load(folder / SegmentWriter::kManifestFileName);
  ASSERT_TRUE(manifest);
  const std::vector<SegmentWriter::Segment> written = manifest->segments;
  manifest->segments.clear();
  for (int i = 0; i < 50; ++i) manifest->segments.push_back(written[0]);
  manifest->segments.push_back(written[1]);
  manifest->segments.push_back({3, "segment-003.mov", 3, 49});
  manifest->segments.push_back(written[2]);
  manifest->segments.push_back({4, "segment-004.mov", 52, 48});
  testing::writeText(folder / SegmentWriter::kManifestFileName, manifest->toJSON());

  const auto found = RecoveryStore::findRecoverable(recordings);
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0].segments, (std::vector<fs::path>{folder / "segment-000.mov", folder / "segment-001.mov",
                                                      folder / "segment-002.mov"}));
  EXPECT_DOUBLE_EQ(found[0].estimatedDuration, 3);

  auto prepared = RecordingRecovery::prepare(found[0]);
  ASSERT_TRUE(prepared) << prepared.error().message();
  EXPECT_EQ(prepared->refused, (std::vector<std::string>{"segment-001.mov is not a movie file"}));
  const auto notice = RecordingRecovery::refusalNotice(prepared->refused);
  ASSERT_TRUE(notice);
  EXPECT_NE(notice->message.find("segment-001.mov is not a movie file"), std::string::npos)
      << notice->message;
  EXPECT_DOUBLE_EQ(prepared->result.duration, 2);
  EXPECT_DOUBLE_EQ(prepared->result.metadata.duration, 2);
  const auto movie = testing::probeMovie(prepared->result.videoURL);
  ASSERT_TRUE(movie && movie->video());
  EXPECT_NEAR(movie->duration, 2, 0.1);
  EXPECT_EQ(movie->video()->packets, 60);
  fs::remove_all(recordings);
}

// A segment that is no movie is refused even when it is the only one: nothing is copied unread.
TEST(RecordingRecoveryTest, ALoneSegmentThatIsNoMovieFailsTheRecovery) {
  const fs::path recordings = testing::makeTestFolder("recovery-lone");
  const fs::path folder = testing::makeUnfinishedRecording(recordings, {1});
  testing::writeText(folder / "segment-000.mov", "#EXTM3U\n" + std::string(2000, '#') + "\n#EXT-X-ENDLIST\n");
  const auto found = RecoveryStore::findRecoverable(recordings);
  ASSERT_EQ(found.size(), 1u);
  const auto prepared = RecordingRecovery::prepare(found[0]);
  ASSERT_FALSE(prepared);
  EXPECT_EQ(prepared.error().message(), "Could not write the recording: segment-000.mov is not a movie file");
  EXPECT_FALSE(fs::exists(folder / "recording.mov"));
  EXPECT_TRUE(fs::exists(folder / RecoveryStore::kMarkerFileName));
  fs::remove_all(recordings);
}

// A microphone that cannot be read, or that stops well before the picture, is said; one that
// stops within the last moments is not.
TEST(RecordingRecoveryTest, AMicrophoneThatDidNotComeBackWholeIsSaid) {
  const fs::path recordings = testing::makeTestFolder("recovery-microphone");
  const fs::path folder = testing::makeUnfinishedRecording(recordings, {3});
  testing::writeText(folder / "microphone.m4a", "not a movie");
  const auto found = RecoveryStore::findRecoverable(recordings);
  ASSERT_EQ(found.size(), 1u);
  struct Case {
    std::optional<double> microphone;
    std::vector<std::string> missing;
  };
  for (const Case& c : std::vector<Case>{
           {std::nullopt,
            {"The microphone recording could not be read: the recording comes back without its sound."}},
           {0.6, {"The microphone recording ends 2.4 s before the picture."}},
           {1.5, {}},
       }) {
    const auto prepared = RecordingRecovery::prepare(found[0], [&](const fs::path&) { return c.microphone; });
    ASSERT_TRUE(prepared) << prepared.error().message();
    EXPECT_EQ(prepared->missing, c.missing);
    // Said once as it opens, whole or not: recovered after an unexpected end, and what is missing.
    const Notice notice = RecordingRecovery::recoveryNotice(*prepared);
    EXPECT_EQ(notice.title, c.missing.empty() ? RecordingRecovery::kRecoveredTitle
                                              : RecordingRecovery::kPartlyRecoveredTitle);
    EXPECT_TRUE(notice.message.starts_with(RecordingRecovery::kRecoveredSentence)) << notice.message;
    for (const std::string& sentence : c.missing)
      EXPECT_NE(notice.message.find(sentence), std::string::npos) << notice.message;
    EXPECT_EQ(prepared->result.metadata.health.microphoneLost,
              c.microphone ? std::nullopt : std::optional(true));
  }
  fs::remove_all(recordings);
}

// A take killed in its first moment leaves its microphone's file with nothing in it yet, or only the
// file-type box a movie in fragments begins with: the sound had not been written, not lost.
TEST(RecordingRecoveryTest, AMicrophoneNotWrittenYetIsNotLost) {
  const std::string fileType(
      "\0\0\0\x14"
      "ftypqt  \0\0\x02\0qt  ",
      20);
  const std::string notWritten =
      "Too little of the microphone's sound reached the disk before the recording ended: the recording comes "
      "back without it.";
  const std::string unreadable =
      "The microphone recording could not be read: the recording comes back without its sound.";
  struct Case {
    const char* name;
    std::string contents;
    std::string said;
    bool lost;
  };
  for (const Case& c : std::vector<Case>{
           {"empty", "", notWritten, false},
           {"its file type only", fileType, notWritten, false},
           {"a first fragment under way", fileType + std::string("\0\0\x10\0mdat", 8) + "partial", notWritten,
            false},
           {"a movie box that does not read", fileType + std::string("\0\0\0\x10moov", 8) + "damaged!",
            unreadable, true},
           {"no movie at all", "not a movie", unreadable, true},
       }) {
    SCOPED_TRACE(c.name);
    const fs::path recordings = testing::makeTestFolder("recovery-unwritten");
    const fs::path folder = testing::makeUnfinishedRecording(recordings, {3});
    testing::writeText(folder / "microphone.mov", c.contents);
    const auto found = RecoveryStore::findRecoverable(recordings);
    ASSERT_EQ(found.size(), 1u);
    const auto prepared = RecordingRecovery::prepare(found[0]);
    ASSERT_TRUE(prepared) << prepared.error().message();
    EXPECT_FALSE(prepared->result.microphoneURL);
    EXPECT_EQ(prepared->missing, std::vector<std::string>{c.said});
    EXPECT_EQ(prepared->result.metadata.health.microphoneLost, c.lost ? std::optional(true) : std::nullopt);
    fs::remove_all(recordings);
  }
}

TEST(RecordingRecoveryTest, TheRunningRecordingIsNotOfferedAndOneRecoveryRunsAtATime) {
  const fs::path recordings = testing::makeTestFolder("recovery-offered");
  const fs::path running = testing::makeUnfinishedRecording(recordings, {1});
  const fs::path crashed = testing::makeUnfinishedRecording(recordings, {1});
  const auto found = RecoveryStore::findRecoverable(recordings);
  ASSERT_EQ(found.size(), 2u);
  const auto offered = RecordingRecovery::offered(found, running / ".");
  ASSERT_EQ(offered.size(), 1u);
  EXPECT_EQ(offered[0].marker.directory.filename(), crashed.filename());
  EXPECT_EQ(RecordingRecovery::offered(found, std::nullopt).size(), 2u);

  RecordingRecovery::RecoveriesInFlight inFlight;
  EXPECT_TRUE(inFlight.begin(found[0].id()));
  EXPECT_FALSE(inFlight.begin(found[0].id()));
  EXPECT_TRUE(inFlight.begin(found[1].id()));
  inFlight.end(found[0].id());
  EXPECT_TRUE(inFlight.begin(found[0].id()));
  fs::remove_all(recordings);
}

}  // namespace
}  // namespace vx
