#include "platform/media/pipewire/PipeWireStream.h"

#include <gtest/gtest.h>

#include "platform/dispatch/ManualClock.h"
#include "support/LinkedPipeWireStream.h"
#include "support/PipeWireProducer.h"

namespace vx::PipeWireStreamTests {
namespace {

using namespace std::chrono_literals;
using testing::LinkedStream;
using testing::PipeWireProducer;
using testing::ProducedBuffer;
using testing::ProducedCursor;
using testing::ProducedRect;

std::uint32_t pixelAt(const PixelBuffer& image, int x, int y) {
  std::uint32_t value = 0;
  std::memcpy(&value, image.bytes.data() + static_cast<std::ptrdiff_t>(y) * image.bytesPerRow + x * 4, 4);
  return value;
}

TEST(PipeWireStream, PicturesComeThroughWithTheirColoursCropAndHostTime) {
  VX_REQUIRE_TEST_PIPEWIRE();
  LinkedStream linked;
  ASSERT_TRUE(linked.stream);
  linked.clock.set(5s);
  linked.publishAndWait({.colour = 0xffff0000, .rect = ProducedRect{100, 50, 20, 10, 0xff0000ff}}, 1, 1);
  auto picture = linked.stream->latestPicture();
  ASSERT_TRUE(picture);
  EXPECT_EQ(linked.stream->format(), "BGRx");
  EXPECT_EQ(picture->hostTime, 5s);
  ASSERT_EQ(picture->image->width, 320);
  ASSERT_EQ(picture->image->height, 240);
  EXPECT_EQ(pixelAt(*picture->image, 0, 0), 0xffff0000u);
  EXPECT_EQ(pixelAt(*picture->image, 105, 55), 0xff0000ffu);

  // The producer's crop: only the rectangle's region comes through, at its own size.
  linked.clock.set(6s);
  linked.publishAndWait({.colour = 0xff00ff00,
                         .rect = ProducedRect{100, 50, 20, 10, 0xff0000ff},
                         .crop = ProducedRect{95, 45, 30, 20, 0}},
                        2, 2);
  picture = linked.stream->latestPicture();
  EXPECT_EQ(picture->hostTime, 6s);
  ASSERT_EQ(picture->image->width, 30);
  ASSERT_EQ(picture->image->height, 20);
  EXPECT_EQ(pixelAt(*picture->image, 0, 0), 0xff00ff00u);
  EXPECT_EQ(pixelAt(*picture->image, 10, 10), 0xff0000ffu);
}

// GNOME's window stream: the crop holds the window with its decoration's shadow, see-through
// pixels that would come out black. The picture is the window's opaque part, its rounded corners
// filled from its edge, and the pointer is placed in it.
TEST(PipeWireStream, AWindowsCropKeepsItsOpaquePartItsCornersFilledAndThePointerInIt) {
  VX_REQUIRE_TEST_PIPEWIRE();
  LinkedStream linked(320, 240, 64, true);
  ASSERT_TRUE(linked.stream);
  EXPECT_EQ(linked.stream->format(), "BGRA");
  // A 200 × 120 window at (40, 30) of a crop of 280 × 180 at (10, 10), in a shadow of alpha 0x40
  // (premultiplied black), its top corners rounded (see-through, and a half-covered edge pixel).
  constexpr std::uint32_t kWindow = 0xff3060a0, kShadow = 0x40000000;
  linked.publishAndWait({.colour = kShadow,
                         .rect = ProducedRect{40, 30, 200, 120, kWindow},
                         .over = {ProducedRect{40, 30, 3, 2, 0}, ProducedRect{43, 30, 1, 1, 0x80183050},
                                  ProducedRect{237, 30, 3, 2, 0}},
                         .cursor = ProducedCursor{.x = 130, .y = 80},
                         .crop = ProducedRect{10, 10, 280, 180, 0}},
                        1, 1);
  // The pointer's positions are the crop's; the next buffer's is placed in the picture the one
  // before gave, at the window's middle.
  linked.publishAndWait({.colour = kShadow,
                         .rect = ProducedRect{40, 30, 200, 120, kWindow},
                         .over = {ProducedRect{40, 30, 3, 2, 0}, ProducedRect{43, 30, 1, 1, 0x80183050},
                                  ProducedRect{237, 30, 3, 2, 0}},
                         .cursor = ProducedCursor{.x = 130, .y = 80},
                         .crop = ProducedRect{10, 10, 280, 180, 0}},
                        2, 2);
  const auto picture = linked.stream->latestPicture();
  ASSERT_TRUE(picture);
  ASSERT_EQ(picture->image->width, 200);
  ASSERT_EQ(picture->image->height, 120);
  for (const auto& [x, y] : {std::pair{0, 0}, std::pair{2, 1}, std::pair{199, 0}, std::pair{100, 60},
                             std::pair{0, 119}, std::pair{199, 119}})
    EXPECT_EQ(pixelAt(*picture->image, x, y), kWindow) << x << ", " << y << " is not the window's";
  // Half covered: half its own colour, half the window's edge beyond it.
  const std::uint32_t edge = pixelAt(*picture->image, 3, 0);
  EXPECT_EQ(edge >> 24, 0xffu);
  EXPECT_NEAR(static_cast<int>((edge >> 8) & 0xff), 0x30 + 0x60 / 2, 2);
  std::lock_guard lock(linked.mutex);
  ASSERT_EQ(linked.cursors.size(), 2u);
  EXPECT_EQ(std::pair(linked.cursors[1].first.x, linked.cursors[1].first.y), std::pair(100, 60));
}

TEST(PipeWireStream, EmptyDamageAndPointerOnlyBuffersAreNoNewPicture) {
  VX_REQUIRE_TEST_PIPEWIRE();
  LinkedStream linked;
  ASSERT_TRUE(linked.stream);
  linked.publishAndWait({.colour = 0xffff0000}, 1, 1);
  linked.publishAndWait({.colour = 0xff00ff00, .emptyDamage = true}, 1, 2);
  linked.publishAndWait({.colour = 0xff00ff00, .cursor = ProducedCursor{.x = 3, .y = 4}, .pointerOnly = true},
                        1, 3);
  auto picture = linked.stream->latestPicture();
  EXPECT_EQ(picture->sequence, linked.primed + 1);
  EXPECT_EQ(pixelAt(*picture->image, 0, 0), 0xffff0000u);
  EXPECT_EQ(linked.stream->cursor().x, 3);
  linked.publishAndWait({.colour = 0xff00ff00}, 2, 4);
  EXPECT_EQ(pixelAt(*linked.stream->latestPicture()->image, 0, 0), 0xff00ff00u);
}

// Each picture says when the producer made it and the frame before it: its stamp where it reads
// as the host clock (made before it arrived, not long before), else its arrival. A frame that
// changes nothing shows the picture as made anew.
TEST(PipeWireStream, APictureSaysWhenTheProducerMadeItAndTheFrameBefore) {
  VX_REQUIRE_TEST_PIPEWIRE();
  LinkedStream linked;
  ASSERT_TRUE(linked.stream);
  linked.clock.set(10s);
  linked.publishAndWait({.colour = 0xffff0000, .stamp = 9900ms}, 1, 1);
  auto picture = linked.stream->latestPicture();
  EXPECT_EQ(picture->madeAt, 9900ms);
  EXPECT_EQ(picture->hostTime, 10s);
  const auto primedAt = picture->madeAfter;
  ASSERT_TRUE(primedAt);

  linked.clock.set(11s);
  for (const auto stamp : {std::optional(12s), std::optional(5s), std::optional<std::chrono::seconds>()}) {
    const std::uint64_t before = linked.stream->latestPicture()->sequence - linked.primed;
    linked.publishAndWait({.colour = 0xff00ff00, .stamp = stamp}, before + 1, before + 1);
    EXPECT_EQ(linked.stream->latestPicture()->madeAt, 11s) << "a stamp that is no time of the host clock";
  }
  EXPECT_EQ(linked.stream->latestPicture()->madeAfter, 11s);

  linked.clock.set(12s);
  const std::uint64_t shown = linked.stream->latestPicture()->sequence;
  linked.publishAndWait({.colour = 0xff00ff00, .emptyDamage = true, .stamp = 11900ms}, shown - linked.primed,
                        5);
  picture = linked.stream->latestPicture();
  EXPECT_EQ(picture->sequence, shown);
  EXPECT_EQ(picture->madeAt, 11900ms);
  EXPECT_EQ(picture->madeAfter, 11s);
}

// The picture a producer's buffer shows in full: `colour` with `rects` painted over it in order.
PixelBuffer paintedPicture(int width, int height, std::uint32_t colour,
                           std::initializer_list<ProducedRect> rects) {
  PixelBuffer picture = PixelBuffer::make(width, height);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      std::uint32_t value = colour;
      for (const ProducedRect& r : rects)
        if (x >= r.x && x < r.x + r.width && y >= r.y && y < r.y + r.height) value = r.colour;
      std::memcpy(picture.bytes.data() + static_cast<std::ptrdiff_t>(y) * picture.bytesPerRow + x * 4, &value,
                  4);
    }
  }
  return picture;
}

// Whether `image` shows `expected`, else where it first does not.
::testing::AssertionResult showsPicture(const PixelBuffer& image, const PixelBuffer& expected) {
  if (image.width != expected.width || image.height != expected.height)
    return ::testing::AssertionFailure() << "the picture is " << image.width << "x" << image.height;
  for (int y = 0; y < expected.height; ++y) {
    for (int x = 0; x < expected.width; ++x) {
      if (pixelAt(image, x, y) != pixelAt(expected, x, y))
        return ::testing::AssertionFailure()
               << "at " << x << "," << y << std::hex << ": 0x" << pixelAt(image, x, y) << " in place of 0x"
               << pixelAt(expected, x, y);
    }
  }
  return ::testing::AssertionSuccess();
}

// Damage says what changed: only those regions are read from the producer's buffer (what lies
// outside them is painted a colour that must never show), and the rest comes from the pictures
// before, also into a pooled buffer that last held an older picture than the latest.
TEST(PipeWireStream, DamagedRegionsAloneAreReadAndTheResultIsTheWholePicture) {
  VX_REQUIRE_TEST_PIPEWIRE();
  LinkedStream linked;
  ASSERT_TRUE(linked.stream);
  constexpr std::uint32_t red = 0xffff0000, blue = 0xff0000ff, yellow = 0xffffff00, lie = 0xff00ff00;
  linked.publishAndWait({.colour = red}, 1, 1);
  // Held here, so that each picture after it goes into a buffer of its own.
  std::vector<std::shared_ptr<const PixelBuffer>> held{linked.stream->latestPicture()->image};

  const ProducedRect first{10, 10, 20, 20, blue};
  linked.publishAndWait({.colour = red, .rect = first, .damage = {first}, .undamagedColour = lie}, 2, 2);
  held.push_back(linked.stream->latestPicture()->image);
  EXPECT_TRUE(showsPicture(*held.back(), paintedPicture(320, 240, red, {first})));

  // Two damage regions at once, one reaching past the picture's edge.
  const ProducedRect second{100, 100, 20, 20, yellow};
  const ProducedRect edge{310, 0, 40, 8, blue};
  linked.publishAndWait({.colour = red, .rect = second, .damage = {second, edge}, .undamagedColour = lie}, 3,
                        3);
  EXPECT_TRUE(
      showsPicture(*linked.stream->latestPicture()->image, paintedPicture(320, 240, red, {first, second})));

  // Let go of all but the latest: the next picture goes into the first picture's buffer, which must
  // first take up the regions changed since it held that picture.
  held.clear();
  const ProducedRect third{200, 50, 10, 10, blue};
  linked.publishAndWait({.colour = red, .rect = third, .damage = {third}, .undamagedColour = lie}, 4, 4);
  EXPECT_TRUE(showsPicture(*linked.stream->latestPicture()->image,
                           paintedPicture(320, 240, red, {first, second, third})));

  // Damage wholly outside the producer's crop changes nothing of the picture.
  const ProducedRect crop{0, 0, 64, 64, 0};
  linked.publishAndWait({.colour = red, .crop = crop}, 5, 5);
  const ProducedRect outside{200, 200, 10, 10, blue};
  linked.publishAndWait({.colour = red, .rect = outside, .crop = crop, .damage = {outside}}, 5, 6);
  EXPECT_EQ(linked.stream->latestPicture()->sequence, linked.primed + 5);
}

TEST(PipeWireStream, CursorMetadataGivesPositionsAtTheirTimesAndTheBitmapWhenItChanges) {
  VX_REQUIRE_TEST_PIPEWIRE();
  LinkedStream linked;
  ASSERT_TRUE(linked.stream);
  EXPECT_FALSE(linked.stream->cursor().visible);

  linked.clock.set(10s);
  linked.publishAndWait({.cursor = ProducedCursor{.x = 40,
                                                  .y = 30,
                                                  .sendsBitmap = true,
                                                  .bitmapSide = 12,
                                                  .bitmapColour = 0x80112233,
                                                  .hotspotX = 2,
                                                  .hotspotY = 5}},
                        1, 1);
  linked.clock.set(10s + 16ms);
  linked.publishAndWait({.cursor = ProducedCursor{.x = 41, .y = 35}, .pointerOnly = true}, 1, 2);
  linked.clock.set(10s + 33ms);
  linked.publishAndWait({.cursor = ProducedCursor{.hidden = true}, .pointerOnly = true}, 1, 3);
  linked.clock.set(10s + 50ms);
  linked.publishAndWait(
      {.cursor = ProducedCursor{.x = 7, .y = 8, .sendsBitmap = true, .bitmapSide = 4, .hotspotX = 1}}, 2, 4);

  std::lock_guard lock(linked.mutex);
  ASSERT_EQ(linked.cursors.size(), 4u);
  const auto& [first, firstTime] = linked.cursors[0];
  EXPECT_EQ(firstTime, 10s);
  EXPECT_TRUE(first.visible);
  EXPECT_EQ(std::pair(first.x, first.y), std::pair(40, 30));
  EXPECT_EQ(std::pair(first.hotspotX, first.hotspotY), std::pair(2, 5));
  ASSERT_TRUE(first.bitmap);
  EXPECT_EQ(first.bitmap->width, 12);
  EXPECT_EQ(pixelAt(*first.bitmap, 11, 11), 0x80112233u);
  EXPECT_EQ(first.shape, 1u);

  // A move without a new picture keeps the shape.
  const auto& [moved, movedTime] = linked.cursors[1];
  EXPECT_EQ(movedTime, 10s + 16ms);
  EXPECT_TRUE(moved.visible);
  EXPECT_EQ(std::pair(moved.x, moved.y), std::pair(41, 35));
  EXPECT_EQ(moved.shape, 1u);
  EXPECT_EQ(moved.bitmap, first.bitmap);

  EXPECT_FALSE(linked.cursors[2].first.visible);
  EXPECT_EQ(linked.cursors[2].second, 10s + 33ms);

  const auto& [reshaped, reshapedTime] = linked.cursors[3];
  EXPECT_EQ(reshapedTime, 10s + 50ms);
  EXPECT_TRUE(reshaped.visible);
  EXPECT_EQ(reshaped.shape, 2u);
  EXPECT_EQ(reshaped.bitmap->width, 4);
  EXPECT_EQ(reshaped.hotspotX, 1);
}

// Desktops fix the room for the pointer's picture themselves (mutter at 384×384); a stream that
// offers less gets no metadata at all from them.
TEST(PipeWireStream, ThePointerComesWhateverPictureSizeTheProducerFixes) {
  VX_REQUIRE_TEST_PIPEWIRE();
  for (const int side : {384, 1024}) {
    SCOPED_TRACE(side);
    LinkedStream linked(320, 240, side);
    ASSERT_TRUE(linked.stream);
    linked.publishAndWait({.cursor = ProducedCursor{.x = 90,
                                                    .y = 60,
                                                    .sendsBitmap = true,
                                                    .bitmapSide = side,
                                                    .bitmapColour = 0xff445566,
                                                    .hotspotX = 3,
                                                    .hotspotY = 4}},
                          1, 1);
    const StreamCursor cursor = linked.stream->cursor();
    EXPECT_TRUE(cursor.visible);
    EXPECT_EQ(std::pair(cursor.x, cursor.y), std::pair(90, 60));
    ASSERT_TRUE(cursor.bitmap);
    EXPECT_EQ(cursor.bitmap->width, side);
    EXPECT_EQ(pixelAt(*cursor.bitmap, side - 1, side - 1), 0xff445566u);
    // The room agreed is the producer's, whatever our stream offered first.
    EXPECT_EQ(linked.stream->cursorMetadataSize(),
              sizeof(spa_meta_cursor) + sizeof(spa_meta_bitmap) + std::size_t(side) * std::size_t(side) * 4);
  }
}

TEST(PipeWireStream, AMissingDaemonIsAClearError) {
  ManualClock clock;
  auto opened = PipeWireStream::open({.remote = "/nonexistent/pipewire-0", .nodeId = 1}, clock);
  ASSERT_FALSE(opened.has_value());
  EXPECT_EQ(opened.error(), PipeWireError::connectionFailed());
  EXPECT_EQ(opened.error().message(), "Could not connect to PipeWire to receive the screen.");
}

}  // namespace
}  // namespace vx::PipeWireStreamTests
