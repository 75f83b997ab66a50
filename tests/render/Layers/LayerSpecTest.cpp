#include "render/Layers/LayerSpec.h"

#include <gtest/gtest.h>

#include <cmath>

#include "platform/sanitizer/SanitizerDefaults.h"

namespace vx {
namespace {

const RGBAColor kHighlight{1, 209 / 255.0, 102 / 255.0, 1};

LayerSpec spec(LayerSpec::Kind kind, double fontSize = 24, std::optional<RGBAColor> background = std::nullopt) {
  return {std::move(kind), fontSize, RGBAColor::white(), background, kHighlight, {1920, 1080}};
}

TEST(LayerSpec, CacheKeysFollowTheirKinds) {
  using K = OverlayKind;
  using L = LayerSpec;
  struct Case {
    LayerSpec spec;
    std::string key;
  };
  const Case cases[] = {
      {spec({K::Callout{"Hi"}}), "callout|Hi|24|#FFFFFF1.0|none|#FFD166|1920"},
      {spec({K::Title{"A", std::nullopt}}, 24.9), "title|A||24|#FFFFFF1.0|none|#FFD166|1920"},
      {spec({K::Title{"A", "b"}}, 24, RGBAColor{0, 0, 0, 0.95}), "title|A|b|24|#FFFFFF1.0|#0000000.95|#FFD166|1920"},
      {spec({K::Keycap{{"⌘", "K"}}}), "keycap|⌘+K|24|#FFFFFF1.0|none|#FFD166|1920"},
      {spec({K::Command{"ls"}}), "cmd|ls|24|#FFFFFF1.0|none|#FFD166|1920"},
      {spec({K::Code{"x = 1", "py"}}), "code|py|x = 1|24|#FFFFFF1.0|none|#FFD166|1920"},
      {spec({L::Caption{"Hello world", {"Hello", "world"}, 1, CaptionStyle::karaoke, CaptionFont::serif}}),
       "cap|karaoke|serif|1|Hello world|24|#FFFFFF1.0|none|#FFD166|1920"},
      {spec({K::Arrow{{0.25, 0.5}, {1, 0}}}), "arrow|0.25,0.5|1.0,0.0|1920x1080|24|#FFFFFF1.0|none|#FFD166|1920"},
      {spec({L::Watermark{}}), "watermark|24|#FFFFFF1.0|none|#FFD166|1920"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.spec.cacheKey(), c.key);
}

TEST(LayerSpec, PictureSizesFollowTheirMeasures) {
  using K = OverlayKind;
  const double s = 20;
  // An empty callout is an empty pill of width Int(1.5 s).
  EXPECT_EQ(spec({K::Callout{""}}, s).render().width, 30);
  // No keys: the blank 2 × 2 picture.
  const PixelBuffer none = spec({K::Keycap{{}}}, s).render();
  EXPECT_EQ(none.width, 2);
  EXPECT_EQ(none.height, 2);
  // Keycaps: height Int(C + g) = Int(1.85 s); a single narrow key is C = 1.55 s wide.
  const PixelBuffer key = spec({K::Keycap{{"K"}}}, s).render();
  EXPECT_EQ(key.height, 37);
  EXPECT_EQ(key.width, 31);
  // Coinciding arrow ends give a square of side ⌈2.2 s⌉.
  const PixelBuffer dot = spec({K::Arrow{{0.5, 0.5}, {0.5, 0.5}}}, s).render();
  EXPECT_EQ(dot.width, 44);
  EXPECT_EQ(dot.height, 44);
  // A title without subtitle (or with an empty one) is Int(1.1 s + th) high, wider than its text.
  const PixelBuffer bare = spec({K::Title{"Title", std::nullopt}}, s).render();
  const PixelBuffer empty = spec({K::Title{"Title", ""}}, s).render();
  const PixelBuffer sub = spec({K::Title{"Title", "Subtitle"}}, s).render();
  EXPECT_EQ(bare.height, empty.height);
  EXPECT_GT(sub.height, bare.height);
  EXPECT_GT(bare.width, static_cast<int>(1.8 * s));
  // The code block always has its plate: the corner pixel inside the radius is filled.
  const PixelBuffer code = spec({K::Code{"let x = 1", "swift"}}, s).render();
  EXPECT_GT(code.bytes[static_cast<std::size_t>(code.height / 2) * code.bytesPerRow + 3], 200);
  // A callout without background leaves its corners transparent.
  const PixelBuffer pill = spec({K::Callout{"Hello"}}, s).render();
  EXPECT_EQ(pill.bytes[3], 0);
}

TEST(LayerSpec, KaraokeRecoloursTheWordAfterTheEarlierMatches) {
  using L = LayerSpec;
  const auto drawn = [](int index) {
    LayerSpec s = spec({L::Caption{"go go", {"go", "go"}, index, CaptionStyle::karaoke, CaptionFont::system}}, 30);
    s.color = RGBAColor::white();
    s.highlightColor = {1, 0, 0, 1};
    return s.render();
  };
  // Count reddish pixels (red high, blue low) left and right of the middle.
  const auto redHalves = [](const PixelBuffer& p) {
    std::pair<int, int> count{0, 0};
    for (int y = 0; y < p.height; ++y) {
      for (int x = 0; x < p.width; ++x) {
        const std::uint8_t* px = &p.bytes[static_cast<std::size_t>(y) * p.bytesPerRow + static_cast<std::size_t>(x) * 4];
        if (px[2] > 150 && px[0] < 60) (x < p.width / 2 ? count.first : count.second)++;
      }
    }
    return count;
  };
  const auto second = redHalves(drawn(1));
  EXPECT_EQ(second.first, 0);
  EXPECT_GT(second.second, 10);
  const auto first = redHalves(drawn(0));
  EXPECT_GT(first.first, 10);
  EXPECT_EQ(first.second, 0);
  const auto none = redHalves(drawn(2));
  EXPECT_EQ(none.first + none.second, 0);
}

}  // namespace
}  // namespace vx
