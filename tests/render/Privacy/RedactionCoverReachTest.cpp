#include <gtest/gtest.h>

#include "core/Privacy/RedactionRectMath.h"
#include "render/Privacy/RedactionScanner.h"

namespace vx {
namespace {

using namespace RedactionScanner;

RedactionTrack coverTrack(std::string hash, std::vector<RedactionKeyframe> keyframes) {
  const double start = keyframes.front().t, end = keyframes.back().t;
  return RedactionTrack(UUID::random(), SensitiveKind::email, "a•••@e•••.com", std::move(hash), "screen.mov",
                        start, end, std::move(keyframes), RedactionStyle::mask, true, true);
}

TEST(RedactionCoverReach, TracksOfOneTextSplitByAFastMoveAreJoined) {
  std::vector<RedactionTrack> tracks = {
      coverTrack("a", {{0, {0.1, 0.40, 0.2, 0.03}}, {3.25, {0.1, 0.36, 0.2, 0.03}}}),
      coverTrack("a", {{3.75, {0.1, 0.32, 0.2, 0.03}}, {4.0, {0.1, 0.30, 0.2, 0.03}}}),
      coverTrack("a", {{6.0, {0.1, 0.20, 0.2, 0.03}}}),  // seen again two seconds later: another coverTrack
      coverTrack("b", {{4.5, {0.1, 0.28, 0.2, 0.03}}}),  // another text
  };
  joinSplitTracks(tracks);
  ASSERT_EQ(tracks.size(), 3u);
  EXPECT_EQ(tracks[0].keyframes.size(), 6u);
  EXPECT_DOUBLE_EQ(tracks[0].start, 0);
  EXPECT_DOUBLE_EQ(tracks[0].end, 4.0);
  // Over the gap between the joined pieces the cover holds where the text was last seen and where
  // it shows again; from there on it follows the later piece.
  for (double t : {3.25, 3.3, 3.5, 3.74}) {
    const auto cover = tracks[0].rect(t);
    ASSERT_TRUE(cover) << t;
    EXPECT_TRUE(RedactionRectMath::contains(*cover, {0.1, 0.36, 0.2, 0.03})) << t;
    EXPECT_TRUE(RedactionRectMath::contains(*cover, {0.1, 0.32, 0.2, 0.03})) << t;
  }
  EXPECT_NEAR(tracks[0].rect(3.75)->y, 0.32, 1e-9);
}

TEST(RedactionCoverReach, CoversReachBackToTheLastRecognitionThatReadTheirRows) {
  const std::vector<Examination> examinations = {
      {0, Band::whole()}, {2, {0.5, 0.6}}, {5, Band::whole()}, {6, {0.5, 0.6}}, {9, Band::whole()}};
  std::vector<RedactionTrack> tracks = {
      coverTrack("high", {{5, {0.1, 0.10, 0.2, 0.03}}}),
      coverTrack("low", {{5, {0.1, 0.54, 0.2, 0.03}}}),
  };
  extendToExaminations(tracks, examinations, 10);
  EXPECT_DOUBLE_EQ(tracks[0].start, 0) << "the read at 2 s did not look at its rows";
  EXPECT_DOUBLE_EQ(tracks[0].end, 9);
  EXPECT_DOUBLE_EQ(tracks[1].start, 2);
  EXPECT_DOUBLE_EQ(tracks[1].end, 6);
  std::vector<RedactionTrack> last = {coverTrack("end", {{9, {0.1, 0.10, 0.2, 0.03}}})};
  extendToExaminations(last, examinations, 10);
  EXPECT_DOUBLE_EQ(last[0].end, 10) << "to the end of the material";
}

}  // namespace
}  // namespace vx
