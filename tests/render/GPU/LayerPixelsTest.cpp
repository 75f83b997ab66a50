// The layers the CPU draws over a frame's interior, kept from one frame to the next: found again
// only while their pixels and rectangles stay, and every layer of one frame held at once however
// many there are. (The pixels they draw are checked against the layer's pass in InteriorPlanesTest.)

#include "render/GPU/LayerPixels.h"

#include <gtest/gtest.h>

#include <fmt/format.h>

namespace vx {
namespace {

PixelBuffer gradient(int width, int height, std::uint8_t alpha) {
  PixelBuffer p = PixelBuffer::make(width, height);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      std::uint8_t* px = p.bytes.data() + static_cast<std::size_t>(y) * p.bytesPerRow + x * 4;
      px[0] = static_cast<std::uint8_t>(x * alpha / width);
      px[1] = static_cast<std::uint8_t>(y * alpha / height);
      px[2] = alpha / 2;
      px[3] = alpha;
    }
  }
  return p;
}

bool sameReading(const LayerPixels::Resampled& a, const LayerPixels::Resampled& b) {
  return a.area == b.area && a.red == b.red && a.green == b.green && a.blue == b.blue && a.cover == b.cover;
}

LayerPixels::Resampled fresh(const LayerPixels::Layer& layer) {
  LayerPixels::Resampled out;
  LayerPixels::resample(layer, 320, 180, out);
  return out;
}

TEST(LayerPixels, KeptLayersAreFoundAgainOnlyWhileTheyStay) {
  const PixelBuffer caption = gradient(40, 12, 200);
  const PixelBuffer other = gradient(40, 12, 90);
  const LayerPixels::Layer still{{{320, 180}, {100.5f, 150}, {40, 12}, 1, 0}, &caption, "caption"};
  LayerPixels::Layer moved = still;
  moved.u.origin.y = 149.25f;
  LayerPixels::Layer faded = still;
  faded.u.opacity = 0.5f;
  const LayerPixels::Layer renamed{still.u, &other, "another caption"};

  LayerPixels::Kept kept;
  const auto first = kept.resampled(std::span(&still, 1), 320, 180);
  ASSERT_EQ(first.size(), 1u);
  EXPECT_TRUE(sameReading(*first[0], fresh(still)));
  EXPECT_EQ(kept.resampled(std::span(&still, 1), 320, 180)[0], first[0]) << "the same layer is kept";
  for (const LayerPixels::Layer& changed : {moved, faded, renamed}) {
    SCOPED_TRACE(changed.key);
    const auto again = kept.resampled(std::span(&changed, 1), 320, 180);
    EXPECT_TRUE(sameReading(*again[0], fresh(changed)));
    EXPECT_FALSE(sameReading(*again[0], fresh(still)));
  }
  // One of most of a 1080p canvas is read again on each frame rather than kept, alike.
  const PixelBuffer large = gradient(64, 36, 255);
  const LayerPixels::Layer backdrop{{{1920, 1080}, {0, 0}, {1600, 900}, 1, 0}, &large, "backdrop"};
  LayerPixels::Resampled expected;
  LayerPixels::resample(backdrop, 1920, 1080, expected);
  for (int frame = 0; frame < 2; ++frame) {
    const auto read = kept.resampled(std::span(&backdrop, 1), 1920, 1080);
    EXPECT_TRUE(sameReading(*read[0], expected)) << frame;
  }
}

TEST(LayerPixels, EveryLayerOfAFrameIsHeldAtOnceBeyondWhatIsKept) {
  const PixelBuffer picture = gradient(24, 10, 255);
  std::vector<std::string> keys;
  std::vector<LayerPixels::Layer> layers;
  for (int i = 0; i < 12; ++i) keys.push_back(fmt::format("layer {}", i));
  for (int i = 0; i < 12; ++i) {
    layers.push_back({{{320, 180}, {10.0f + 20 * i, 7.5f * i}, {24, 10}, 1, 0}, &picture, keys[i]});
  }
  LayerPixels::Kept kept;
  for (int frame = 0; frame < 2; ++frame) {
    const auto resampled = kept.resampled(layers, 320, 180);
    ASSERT_EQ(resampled.size(), layers.size());
    for (std::size_t i = 0; i < layers.size(); ++i) {
      EXPECT_TRUE(sameReading(*resampled[i], fresh(layers[i]))) << frame << ": " << keys[i];
    }
  }
}

}  // namespace
}  // namespace vx
