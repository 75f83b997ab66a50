#include <gtest/gtest.h>

#include "render/Privacy/RedactionScanner.h"

namespace vx {
namespace {

using namespace RedactionScanner;

RedactionTrack track(std::string hash, std::vector<RedactionKeyframe> keyframes) {
  const double start = keyframes.front().t, end = keyframes.back().t;
  return RedactionTrack(UUID::random(), SensitiveKind::email, "a•••@e•••.com", std::move(hash), "screen.mov",
                        start, end, std::move(keyframes), RedactionStyle::mask, true, true);
}

TEST(RedactionCoverReach, TracksOfOneTextSplitByAFastMoveAreJoined) {
  std::vector<RedactionTrack> tracks = {
      track("a", {{0, {0.1, 0.40, 0.2, 0.03}}, {3.25, {0.1, 0.36, 0.2, 0.03}}}),
      track("a", {{3.75, {0.1, 0.32, 0.2, 0.03}}, {4.0, {0.1, 0.30, 0.2, 0.03}}}),
      track("a", {{6.0, {0.1, 0.20, 0.2, 0.03}}}),  // seen again two seconds later: another track
      track("b", {{4.5, {0.1, 0.28, 0.2, 0.03}}}),  // another text
  };
  joinSplitTracks(tracks);
  ASSERT_EQ(tracks.size(), 3u);
  EXPECT_EQ(tracks[0].keyframes.size(), 4u);
  EXPECT_DOUBLE_EQ(tracks[0].start, 0);
  EXPECT_DOUBLE_EQ(tracks[0].end, 4.0);
  // Between the joined pieces the cover follows the text.
  EXPECT_NEAR(tracks[0].rect(3.5)->y, 0.34, 1e-9);
}

TEST(RedactionCoverReach, CoversRunAheadOfMovingAndGrowingText) {
  std::vector<RedactionTrack> tracks = {
      track("typed", {{1.0, {0.15, 0.84, 0.01, 0.03}},
                      {1.25, {0.15, 0.84, 0.03, 0.03}},
                      {1.5, {0.15, 0.84, 0.05, 0.03}}}),
  };
  leadCovers(tracks);
  const auto& k = tracks[0].keyframes;
  EXPECT_DOUBLE_EQ(k[0].rect.width, 0.03);
  EXPECT_DOUBLE_EQ(k[1].rect.width, 0.05);
  EXPECT_DOUBLE_EQ(k[2].rect.width, 0.05);
  // A character typed just after a recognition is covered before the next one sees it.
  EXPECT_GE(tracks[0].rect(1.01)->width, 0.03);
}

TEST(RedactionCoverReach, CoversReachBackToTheLastRecognitionThatReadTheirRows) {
  const std::vector<Examination> examinations = {
      {0, Band::whole()}, {2, {0.5, 0.6}}, {5, Band::whole()}, {6, {0.5, 0.6}}, {9, Band::whole()}};
  std::vector<RedactionTrack> tracks = {
      track("high", {{5, {0.1, 0.10, 0.2, 0.03}}}),
      track("low", {{5, {0.1, 0.54, 0.2, 0.03}}}),
  };
  extendToExaminations(tracks, examinations, 10);
  EXPECT_DOUBLE_EQ(tracks[0].start, 0) << "the read at 2 s did not look at its rows";
  EXPECT_DOUBLE_EQ(tracks[0].end, 9);
  EXPECT_DOUBLE_EQ(tracks[1].start, 2);
  EXPECT_DOUBLE_EQ(tracks[1].end, 6);
  std::vector<RedactionTrack> last = {track("end", {{9, {0.1, 0.10, 0.2, 0.03}}})};
  extendToExaminations(last, examinations, 10);
  EXPECT_DOUBLE_EQ(last[0].end, 10) << "to the end of the material";
}

}  // namespace
}  // namespace vx
