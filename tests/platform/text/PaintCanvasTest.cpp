#include "platform/text/PaintCanvas.h"

#include <gtest/gtest.h>

namespace vx {
namespace {

TEST(PaintCanvas, TextWrapsAtTheWidthAndDrawsPremultipliedPixels) {
  const TextRun line{"Hello there, general", TextStyle{FontFamily::system, FontWeight::bold, 20, RGBAColor::white()}, std::nullopt};
  const SizeF wide = TextMeasure::size(line, std::nullopt).value();
  const SizeF narrow = TextMeasure::size(line, 80).value();
  EXPECT_GT(wide.width, 100);
  EXPECT_LE(narrow.width, 80);
  EXPECT_GT(narrow.height, wide.height) << "wrapped onto more lines";
  EXPECT_EQ(TextMeasure::size({"", line.style, std::nullopt}, 100).value().width, 0);
  const SizeF mono =
      TextMeasure::size({"iiii", TextStyle{FontFamily::monospaced, FontWeight::regular, 20}, std::nullopt},
                        std::nullopt)
          .value();
  const SizeF wideMono =
      TextMeasure::size({"MMMM", TextStyle{FontFamily::monospaced, FontWeight::regular, 20}, std::nullopt},
                        std::nullopt)
          .value();
  EXPECT_EQ(mono.width, wideMono.width) << "the monospaced face is monospaced";

  auto canvas = PaintCanvas::make(200, 60);
  ASSERT_TRUE(canvas.has_value());
  canvas->fillRoundedRect({0, 0, 200, 60}, 10, {1, 0, 0, 0.5});
  canvas->drawText(line, {0, 10, 200, 40});
  const PixelBuffer pixels = canvas->pixels();
  // The corner is outside the rounded rectangle; the middle of the plate is premultiplied red.
  EXPECT_EQ(pixels.bytes[3], 0);
  const std::uint8_t* plate = &pixels.bytes[static_cast<std::size_t>(5) * pixels.bytesPerRow + 100 * 4];
  EXPECT_NEAR(plate[2], 128, 1);
  EXPECT_NEAR(plate[3], 128, 1);
  int bright = 0;
  for (std::size_t i = 0; i < pixels.bytes.size(); i += 4) bright += pixels.bytes[i] > 200;
  EXPECT_GT(bright, 20) << "white text drawn";
}

}  // namespace
}  // namespace vx
