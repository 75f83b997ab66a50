#include "render/Source/KeptKeyFrames.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <vector>

namespace vx {
namespace {

TimedPicture pictureAt(double time) {
  return {std::make_shared<PixelBuffer>(PixelBuffer::make(4, 4)), time};
}

constexpr std::size_t kPictureBytes = 4 * 4 * 4;

// Key frames every second, as recordings have them; the source's tolerances (1 s before, 0.5 s after).
KeptKeyFrames everySecond(std::size_t pictures = 8, bool whole = false) {
  return KeptKeyFrames(KeyFrameIndex{{0, 1, 2, 3, 4}, whole}, 1.0, 0.5, pictures * kPictureBytes);
}

// A picture of the key frame at 1 s, decoded for 0.7, answers the times whose key-frame picture it
// is and no other.
TEST(KeptKeyFramesTest, AKeptPictureAnswersTheTimesThatStartAtItsKeyFrame) {
  auto kept = everySecond();
  const TimedPicture one = pictureAt(1.0);
  kept.keep(0.7, 1.0, one);
  struct Case {
    double seconds;
    bool answered;
  };
  for (const Case c : {Case{0.7, true}, Case{0.55, true}, Case{1.0, true}, Case{1.45, true},
                       // The key frame at 0 s, or the one at 2 s, is where these start.
                       Case{0.45, false}, Case{1.55, false}, Case{2.2, false}}) {
    const auto found = kept.find(c.seconds);
    EXPECT_EQ(found.has_value(), c.answered) << c.seconds;
    if (found) {
      EXPECT_EQ(found->picture, one.picture) << c.seconds;
      EXPECT_EQ(found->time, 1.0) << c.seconds;
    }
  }
}

TEST(KeptKeyFramesTest, KeepsNothingTheIndexKnownHereCannotVouchFor) {
  auto kept = everySecond();
  // The reader's index named another key frame for the time than the one known here.
  kept.keep(0.7, 0.0, pictureAt(0.0));
  // The last key frame known: the file may hold later ones the index did not tell of yet.
  kept.keep(3.8, 4.0, pictureAt(4.0));
  // A time just at a key frame's may fall on either side of it in the movie's own units.
  kept.keep(0.5, 1.0, pictureAt(1.0));
  EXPECT_EQ(kept.size(), 0u);
  EXPECT_FALSE(kept.find(3.8));

  KeptKeyFrames none(KeyFrameIndex{{}, true}, 1.0, 0.5, 8 * kPictureBytes);
  none.keep(0.7, 1.0, pictureAt(1.0));
  EXPECT_EQ(none.size(), 0u);
}

TEST(KeptKeyFramesTest, TheLastKeyFrameIsKeptWhenTheIndexTellsOfEveryFrame) {
  auto kept = everySecond(8, true);
  kept.keep(3.8, 4.0, pictureAt(4.0));
  EXPECT_TRUE(kept.find(3.6));
  EXPECT_TRUE(kept.find(4.4));
  EXPECT_FALSE(kept.find(3.4));
}

TEST(KeptKeyFramesTest, APictureTooFarBeforeTheTimeDoesNotAnswerIt) {
  // Key frames 3 s apart: for 2.2 the key frame at 0 s lies beyond the tolerance before it.
  KeptKeyFrames sparse(KeyFrameIndex{{0, 3, 6}, false}, 1.0, 0.5, 8 * kPictureBytes);
  sparse.keep(0.2, 0.0, pictureAt(0.0));
  EXPECT_TRUE(sparse.find(0.9));
  EXPECT_FALSE(sparse.find(2.2));
}

TEST(KeptKeyFramesTest, TheKeyFramesAroundATimeAreNamedUntilKept) {
  auto kept = everySecond();
  // Moving on: the two after the key frame, nearest first, then the one before it.
  EXPECT_EQ(kept.missingAround(1.1), (std::vector<double>{2, 3, 0}));
  kept.keep(2.0, 2.0, pictureAt(2.0));
  EXPECT_EQ(kept.missingAround(1.1), (std::vector<double>{3, 0}));
  // Moving back: the two before it, then the one after it.
  EXPECT_EQ(kept.missingAround(2.2, false), (std::vector<double>{1, 0, 3}));
  EXPECT_EQ(kept.missingAround(1.1, false), (std::vector<double>{0}));
  // The first key frame has none before it; the last known none after it, and the index does not
  // vouch for it.
  EXPECT_EQ(kept.missingAround(0.1), (std::vector<double>{1}));
  EXPECT_EQ(kept.missingAround(3.1), std::vector<double>{});
  EXPECT_EQ(kept.missingAround(2.9), std::vector<double>{});
}

TEST(KeptKeyFramesTest, BeyondTheBudgetThePicturesFarthestFromTheLastAskGo) {
  auto kept = everySecond(2);
  kept.keep(0.1, 0.0, pictureAt(0.0));
  kept.keep(1.1, 1.0, pictureAt(1.0));
  // Asked near 1 s last: the picture at 0 s is the farthest from it when the one at 2 s comes.
  EXPECT_TRUE(kept.find(1.2));
  kept.keep(2.1, 2.0, pictureAt(2.0));
  EXPECT_EQ(kept.size(), 2u);
  EXPECT_FALSE(kept.find(0.1));
  EXPECT_TRUE(kept.find(1.1));
  EXPECT_TRUE(kept.find(2.1));
}

}  // namespace
}  // namespace vx
