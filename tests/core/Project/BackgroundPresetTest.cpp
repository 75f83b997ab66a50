#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "core/Project/BackgroundPreset.h"

namespace vx {
namespace {

std::vector<std::string> idsOf(const std::vector<BackgroundPreset>& presets) {
  std::vector<std::string> ids;
  for (const auto& p : presets) ids.push_back(p.id);
  return ids;
}

TEST(BackgroundPreset, TablesInTheirFixedOrder) {
  EXPECT_EQ(idsOf(BackgroundPreset::all()),
            (std::vector<std::string>{"paper", "ink", "dusk", "sunrise", "mint", "slate", "mesh-warm",
                                      "mesh-cool", "aurora", "none"}));
  EXPECT_EQ(idsOf(BackgroundPreset::solids()),
            (std::vector<std::string>{"black", "charcoal", "slate-flat", "white", "bone", "ember-flat",
                                      "ocean", "forest"}));
  std::set<std::string> unique;
  for (const auto& list : {BackgroundPreset::all(), BackgroundPreset::solids()})
    for (const auto& p : list) EXPECT_TRUE(unique.insert(p.id).second) << p.id;
}

TEST(BackgroundPreset, DefaultBackgroundIsWarmMesh) {
  const BackgroundPreset& warm = BackgroundPreset::all()[6];
  EXPECT_EQ(warm.id, "mesh-warm");
  EXPECT_EQ(warm.name, "Warm Mesh");
  const std::vector<RGBAColor> colors = {{249 / 255.0, 115 / 255.0, 98 / 255.0, 1},
                                         {1, 193 / 255.0, 107 / 255.0, 1},
                                         {142 / 255.0, 107 / 255.0, 1, 1},
                                         {1, 143 / 255.0, 177 / 255.0, 1}};
  EXPECT_EQ(warm.style, BackgroundStyle::mesh(colors, 7));
  EXPECT_EQ(
      BackgroundPreset::all()[5].style,
      BackgroundStyle::radialGradient(
          {{58 / 255.0, 65 / 255.0, 82 / 255.0, 1}, {20 / 255.0, 22 / 255.0, 28 / 255.0, 1}}, {0.5, 0.35}));
  EXPECT_EQ(BackgroundPreset::solids()[5].style, BackgroundStyle::solid({1, 0.357, 0.016, 1}));
}

TEST(BackgroundPreset, Families) {
  EXPECT_TRUE(BackgroundPreset::all(BackgroundPreset::Family::image).empty());
  EXPECT_EQ(
      idsOf(BackgroundPreset::all(BackgroundPreset::Family::gradient)),
      (std::vector<std::string>{"dusk", "sunrise", "mint", "slate", "mesh-warm", "mesh-cool", "aurora"}));
  const BackgroundPreset picture{"pic", "Picture", BackgroundStyle::image("a.png", 2)};
  EXPECT_EQ(picture.family(), BackgroundPreset::Family::image);

  const auto colours = BackgroundPreset::colours();
  std::vector<std::string> names;
  for (const auto& p : colours) names.push_back(p.name);
  EXPECT_EQ(names, (std::vector<std::string>{"Paper", "Ink", "None", "Black", "Charcoal", "Slate", "White",
                                             "Bone", "Ember", "Ocean", "Forest"}));
  EXPECT_EQ(colours[2].id, "none");

  using F = BackgroundPreset::Family;
  EXPECT_EQ(allCases<F>(), (std::array{F::image, F::colour, F::gradient}));
  EXPECT_EQ(BackgroundPreset::title(F::colour), "Colour");
  EXPECT_EQ(enumFromRaw<F>("gradient"), F::gradient);
  EXPECT_EQ(enumFromRaw<F>("Gradient"), std::nullopt);
}

}  // namespace
}  // namespace vx
