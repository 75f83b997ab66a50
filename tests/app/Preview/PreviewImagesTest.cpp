// The preview's pictures: a picture drawn ahead waits for its time and the latest one due is shown;
// a picture of an older job never replaces a newer one; pictures of a dropped generation or from
// before a clear are never shown; a picture like the one in front is no change to show.

#include <gtest/gtest.h>

#include "app/Preview/PreviewImages.h"

namespace vx::preview_images_tests {

// A picture taken and marked with `tag` in its first byte.
PixelBuffer* tagged(PreviewImages& images, std::uint8_t tag) {
  PixelBuffer* picture = images.take();
  *picture = PixelBuffer::make(2, 2);
  picture->bytes[0] = tag;
  return picture;
}

int frontTag(const PreviewImages& images) {
  int tag = -1;
  images.withFront([&](const PixelBuffer& p) { tag = p.bytes[0]; });
  return tag;
}

TEST(PreviewImages, PicturesDrawnAheadAreShownAtTheirTimeTheLatestDueFirst) {
  PreviewImages images;
  const auto epoch = images.epoch();
  const auto generation = images.aheadGeneration();
  // Finished out of order, as two lanes may finish them.
  for (const int frame : {2, 1, 3, 4})
    images.keepUntil(tagged(images, static_cast<std::uint8_t>(frame)), epoch, generation, frame / 60.0,
                     {static_cast<std::uint64_t>(frame), frame / 30.0, std::nullopt});
  EXPECT_EQ(images.present(0.5 / 60), 0u) << "nothing is due yet";
  EXPECT_FALSE(images.front());

  struct Case {
    double time;
    int shown;
    std::size_t waiting;
  };
  // A refresh that comes late shows the latest picture due and frees those it passed over.
  for (const Case c :
       {Case{1.0 / 60, 1, 3}, Case{1.5 / 60, 1, 3}, Case{3.2 / 60, 3, 1}, Case{9.0 / 60, 4, 0}}) {
    images.present(c.time);
    EXPECT_EQ(frontTag(images), c.shown) << c.time;
    EXPECT_EQ(images.waiting(), c.waiting) << c.time;
    ASSERT_TRUE(images.front()->due);
    EXPECT_DOUBLE_EQ(*images.front()->due, c.shown / 60.0);
  }
  EXPECT_EQ(images.newFrames(), 3u);
  // The pictures passed over went back to the pool: taking one reuses it.
  PixelBuffer* reused = images.take();
  EXPECT_EQ(reused->width, 2);
}

// A picture ready only after its time went by further than the refresh allows is thrown away, not
// shown late: the picture in front stays, and it counts as late.
TEST(PreviewImages, APictureDueBeforeTheOldestTimeAllowedIsNotShown) {
  PreviewImages images;
  const auto epoch = images.epoch();
  const auto generation = images.aheadGeneration();
  images.keepUntil(tagged(images, 1), epoch, generation, 1 / 60.0, {1, 0.1, std::nullopt});
  EXPECT_NE(images.present(1 / 60.0, 0.5 / 60), 0u);
  EXPECT_EQ(frontTag(images), 1);
  images.keepUntil(tagged(images, 2), epoch, generation, 2 / 60.0, {2, 0.2, std::nullopt});
  // At the oldest time allowed it is still shown; after it, not.
  images.keepUntil(tagged(images, 3), epoch, generation, 3 / 60.0, {3, 0.3, std::nullopt});
  EXPECT_NE(images.present(3.5 / 60, 3 / 60.0), 0u);
  EXPECT_EQ(frontTag(images), 3);
  EXPECT_EQ(images.late(), 0u);
  images.keepUntil(tagged(images, 4), epoch, generation, 4 / 60.0, {4, 0.4, std::nullopt});
  EXPECT_EQ(images.present(6.5 / 60, 5 / 60.0), 0u);
  EXPECT_EQ(frontTag(images), 3);
  EXPECT_EQ(images.waiting(), 0u);
  EXPECT_EQ(images.late(), 1u);
}

TEST(PreviewImages, AnOlderJobsPictureNeverReplacesANewerOne) {
  PreviewImages images;
  const auto epoch = images.epoch();
  PixelBuffer* older = tagged(images, 1);
  PixelBuffer* newer = tagged(images, 2);
  EXPECT_NE(images.publish(newer, epoch, {5, 0.1, std::nullopt}), 0u);
  EXPECT_EQ(images.publish(older, epoch, {4, 0.0, std::nullopt}), 0u);
  EXPECT_EQ(frontTag(images), 2);
  // A picture drawn ahead for an earlier job than the paused one in front is not shown either.
  images.keepUntil(tagged(images, 3), epoch, images.aheadGeneration(), 0.2, {3, 0.2, std::nullopt});
  EXPECT_EQ(images.present(1), 0u);
  EXPECT_EQ(frontTag(images), 2);
  EXPECT_EQ(images.waiting(), 0u);
}

TEST(PreviewImages, DroppedOrClearedPicturesAreNeverShown) {
  PreviewImages images;
  // Drawn ahead while the frames ahead were dropped (an edit): kept nowhere.
  const auto generation = images.aheadGeneration();
  PixelBuffer* underWay = tagged(images, 1);
  images.dropAhead();
  images.keepUntil(underWay, images.epoch(), generation, 0.0, {1, 0.0, std::nullopt});
  // Waiting when they were dropped.
  images.keepUntil(tagged(images, 2), images.epoch(), images.aheadGeneration(), 0.0, {2, 0.0, std::nullopt});
  EXPECT_EQ(images.waiting(), 1u);
  images.dropAhead();
  EXPECT_EQ(images.waiting(), 0u);
  EXPECT_EQ(images.present(1), 0u);
  EXPECT_FALSE(images.front());

  // Begun before a clear.
  const auto epoch = images.epoch();
  PixelBuffer* beforeClear = tagged(images, 3);
  EXPECT_NE(images.publish(tagged(images, 4), epoch, {4, 0.0, std::nullopt}), 0u);
  images.clear();
  EXPECT_FALSE(images.front());
  EXPECT_EQ(images.publish(beforeClear, epoch, {5, 0.0, std::nullopt}), 0u);
  EXPECT_FALSE(images.front());
}

// A paused frame drawn again alike (an edit that changed nothing at the playhead) is published
// but is no change of picture; another picture is, and so is the first after a clear.
TEST(PreviewImages, APictureLikeTheOneInFrontIsNoChange) {
  PreviewImages images;
  const auto epoch = images.epoch();
  const auto changesAfter = [&](std::uint8_t tag, std::uint64_t job) {
    EXPECT_NE(images.publish(tagged(images, tag), images.epoch(), {job, 0.0, std::nullopt}), 0u);
    return images.pictureChanges();
  };
  EXPECT_EQ(changesAfter(1, 1), 1u) << "the first picture";
  EXPECT_EQ(changesAfter(1, 2), 1u) << "the same pixels again";
  EXPECT_EQ(frontTag(images), 1);
  EXPECT_EQ(changesAfter(2, 3), 2u) << "other pixels";
  images.clear();
  EXPECT_NE(images.epoch(), epoch);
  EXPECT_EQ(changesAfter(2, 4), 3u) << "the first picture after a clear";
}

}  // namespace vx::preview_images_tests
