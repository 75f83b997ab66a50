#include "render/Privacy/RedactionLookBack.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>

namespace vx {
namespace redaction_look_back_tests {

using RedactionScanner::LookBack::appearance;
using RedactionScanner::LookBack::kResolution;
using RedactionScanner::LookBack::showsPartOf;
using RedactionScanner::Motion::LumaPlane;

constexpr int kWidth = 320;
constexpr int kHeight = 200;
// A text's box: 120 by 12 pixels at (100, 50).
constexpr NormalizedRect kBox{100.0 / kWidth, 50.0 / kHeight, 120.0 / kWidth, 12.0 / kHeight};

// Paper with dark strokes in the text's box, three pixels wide and three apart from `offset` on,
// drawn up to `drawn` (a share of the box's width, from the left).
PixelBuffer page(double drawn, int offset = 0) {
  PixelBuffer p = PixelBuffer::make(kWidth, kHeight);
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      const bool inBox = x >= 100 && x < 100 + 120 * drawn && y >= 52 && y < 60;
      const bool stroke = inBox && ((x - 100 + offset) / 3) % 2 == 0;
      std::uint8_t* px = p.bytes.data() + static_cast<std::size_t>(y) * p.bytesPerRow + x * 4;
      px[0] = px[1] = px[2] = stroke ? 30 : 240;
      px[3] = 255;
    }
  }
  return p;
}

TEST(RedactionLookBack, AnEarlierFrameShowsPartOfTheTextOrNot) {
  const LumaPlane seen(page(1));
  const struct {
    const char* name;
    PixelBuffer earlier;
    bool shows;
  } cases[] = {
      {"the same text", page(1), true},
      {"its first half, being printed", page(0.5), true},
      {"its first few characters", page(0.15), true},
      {"paper", page(0), false},
      {"another text in its place", page(1, 3), false},
      {"another text, half of it", page(0.5, 3), false},
  };
  for (const auto& c : cases) EXPECT_EQ(showsPartOf(seen, LumaPlane(c.earlier), kBox), c.shows) << c.name;
  EXPECT_FALSE(showsPartOf(seen, LumaPlane(PixelBuffer::make(10, 10)), kBox)) << "a frame of another size";
}

// A movie whose picture at each time is given, counting the frames read.
class TimedPictures : public FrameSource {
 public:
  explicit TimedPictures(std::function<std::shared_ptr<const PixelBuffer>(double)> at) : at_(std::move(at)) {}
  std::expected<std::shared_ptr<const PixelBuffer>, ExportError> frame(double seconds) override {
    ++reads;
    if (seconds < failBefore) return std::unexpected(ExportError::readerFailed("broken"));
    return at_(seconds);
  }
  void cancel() override {}
  TimedPicture keyFramePicture(double) override { return {}; }
  int reads = 0;
  double failBefore = -1;

 private:
  std::function<std::shared_ptr<const PixelBuffer>(double)> at_;
};

TEST(RedactionLookBack, FindsTheFirstFrameThatShowedTheText) {
  const auto blank = std::make_shared<const PixelBuffer>(page(0));
  const auto half = std::make_shared<const PixelBuffer>(page(0.5));
  const auto full = std::make_shared<const PixelBuffer>(page(1));
  const auto other = std::make_shared<const PixelBuffer>(page(1, 3));
  const LumaPlane seen(*full);
  struct Case {
    const char* name;
    std::function<std::shared_ptr<const PixelBuffer>(double)> movie;
    double seenAt;
    double earliest;
    double from, to;  // where the answer lies
  };
  const Case cases[] = {
      {"printed in two halves between two samples",
       [&](double t) { return t < 1.13  ? blank
                              : t < 1.3 ? half
                                        : full; }, 1.75, 0, 1.13 - kResolution, 1.13},
      {"shown whole just after the sample before", [&](double t) { return t < 1.51 ? blank : full; }, 1.75, 0,
       1.51 - kResolution, 1.51},
      {"in the place of another text", [&](double t) { return t < 0.9 ? other : full; }, 1.75, 0,
       0.9 - kResolution, 0.9},
      {"shown unchanged since the movie began, found late", [&](double) { return full; }, 3.0, 0, 0, 0},
      {"shown long before it was found", [&](double t) { return t < 41.37 ? blank : full; }, 97.25, 0,
       41.37 - kResolution, 41.37},
      {"shown since the movie began", [&](double) { return full; }, 0.6, 0, 0, 0},
      {"not back before the earliest time", [&](double t) { return t < 0.2 ? blank : full; }, 1.0, 0.5, 0.5,
       0.5},
      {"no picture decoded before", [&](double t) { return t < 0.7 ? nullptr : full; }, 1.0, 0,
       0.7 - kResolution, 0.7},
  };
  for (const Case& c : cases) {
    TimedPictures source(c.movie);
    RedactionScanner::LookBack::EarlierFrames frames(source);
    const auto at = appearance(frames, seen, kBox, c.seenAt, 0.25, c.earliest);
    ASSERT_TRUE(at) << c.name;
    EXPECT_GE(*at, c.from - 1e-9) << c.name;
    EXPECT_LE(*at, c.to + 1e-9) << c.name;
    // Doubling back and halving over a minute take some fourteen pictures, then one step is read on.
    EXPECT_LE(source.reads, 16 + 0.25 / kResolution) << c.name << ": steps back and the frames of one step";
    // A second text found new at the same recognition steps back to the same frames.
    const int reads = source.reads;
    ASSERT_TRUE(appearance(frames, seen, kBox, c.seenAt, 0.25, c.earliest)) << c.name;
    EXPECT_LE(source.reads - reads, 0.25 / kResolution) << c.name;
  }
  TimedPictures broken([&](double) { return full; });
  broken.failBefore = 1.0;
  RedactionScanner::LookBack::EarlierFrames frames(broken);
  EXPECT_FALSE(appearance(frames, seen, kBox, 1.6, 0.25, 0)) << "a read failure";
}

}  // namespace redaction_look_back_tests
}  // namespace vx
