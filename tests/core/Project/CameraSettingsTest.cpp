#include <gtest/gtest.h>

#include <string>
#include <unordered_set>

#include "core/Project/CameraSettings.h"

namespace vx {
namespace {

TEST(CameraSettings, AnEmptyObjectReadsAsANewRecord) {
  const CameraSettings fresh;
  EXPECT_FALSE(fresh.isEnabled);
  EXPECT_EQ(fresh.shape, CameraShape::circle);
  EXPECT_EQ(fresh.placement, CameraPlacement::bottomRight);
  EXPECT_EQ(fresh.position, std::nullopt);
  EXPECT_EQ(fresh.size, 0.22);
  EXPECT_EQ(fresh.padding, 0.035);
  EXPECT_EQ(fresh.borderWidth, 0.004);
  EXPECT_EQ(fresh.borderColor, (RGBAColor{1, 1, 1, 0.9}));
  EXPECT_EQ(fresh.shadowOpacity, 0.35);
  EXPECT_TRUE(fresh.mirrored);
  EXPECT_TRUE(fresh.avoidsContent);
  EXPECT_FALSE(fresh.fillsCanvas || fresh.cutout || fresh.tracksFace || fresh.hidesWhenSilent);
  EXPECT_EQ(fresh.faceZoom, 1.4);
  EXPECT_EQ(fresh.crop, (NormalizedRect{0, 0, 1, 1}));
  EXPECT_EQ(fresh.look, CameraLook::natural);
  EXPECT_EQ(fresh.lookStrength, 1);
  EXPECT_EQ(fresh.lutAsset, std::nullopt);
  EXPECT_EQ(fresh.sharpen, 0);

  EXPECT_EQ(decodeJSON<CameraSettings>("{}"), fresh);
  EXPECT_EQ(decodeJSON<CameraSettings>(R"({"size":null,"position":null,"zoom":3})"), fresh);
}

TEST(CameraSettings, CornerStandsInForAMissingPlacement) {
  struct Case {
    const char* json;
    CameraPlacement placement;
  };
  const Case cases[] = {
      {R"({"corner":"topLeft"})", CameraPlacement::topLeft},
      {R"({"placement":"left","corner":"topLeft"})", CameraPlacement::left},
      {R"({"placement":"left","corner":"nowhere"})", CameraPlacement::left},  // not read
      {R"({"placement":null,"corner":"top"})", CameraPlacement::top},
  };
  for (const Case& c : cases) {
    const auto read = decodeJSON<CameraSettings>(c.json);
    ASSERT_TRUE(read) << c.json << ": " << read.error().describe();
    EXPECT_EQ(read->placement, c.placement) << c.json;
    const auto text = encodeJSON(*read);
    ASSERT_TRUE(text);
    EXPECT_EQ(text->find("corner"), std::string::npos);
    EXPECT_NE(text->find(std::string(R"("placement":")") + std::string(rawValue(c.placement)) + "\""),
              std::string::npos);
  }
}

TEST(CameraSettings, ReadingFailures) {
  struct Case {
    const char* json;
    const char* described;
  };
  const Case cases[] = {
      {R"({"corner":"middle"})",
       "corner: Cannot initialize CameraPlacement from invalid String value middle"},
      {R"({"shape":"oval"})", "shape: Cannot initialize CameraShape from invalid String value oval"},
      {R"({"look":"sepia"})", "look: Cannot initialize CameraLook from invalid String value sepia"},
      {R"({"mirrored":"yes"})", "mirrored: Expected to decode Bool but found a string instead."},
      {R"({"crop":{"x":0,"y":0,"width":1}})", "crop.height: missing"},
      {R"({"position":[0.5,0.5]})", "position: Expected to decode Dictionary but found an array instead."},
      {R"({"lutAsset":7})", "lutAsset: Expected to decode String but found a number instead."},
  };
  for (const Case& c : cases) {
    const auto result = decodeJSON<CameraSettings>(c.json);
    ASSERT_FALSE(result) << c.json;
    EXPECT_EQ(result.error().describe(), c.described) << c.json;
  }
}

TEST(CameraSettings, TheInitialiserClampsStrengthAndSharpenButTheReaderDoesNot) {
  const CameraSettings made({.size = 2, .lookStrength = 1.5, .sharpen = -1});
  EXPECT_EQ(made.lookStrength, 1);
  EXPECT_EQ(made.sharpen, 0);
  EXPECT_EQ(made.size, 2);  // not clamped
  const auto read = decodeJSON<CameraSettings>(R"({"lookStrength":1.5,"sharpen":-1})");
  ASSERT_TRUE(read);
  EXPECT_EQ(read->lookStrength, 1.5);
  EXPECT_EQ(read->sharpen, -1);
}

TEST(CameraSettings, OptionalKeysAreWrittenOnlyWhenPresent) {
  const auto plain = encodeJSON(CameraSettings());
  ASSERT_TRUE(plain);
  EXPECT_EQ(*plain,
            R"({"avoidsContent":true,"borderColor":{"a":0.9,"b":1,"g":1,"r":1},"borderWidth":0.004,)"
            R"("crop":{"height":1,"width":1,"x":0,"y":0},"cutout":false,"faceZoom":1.4,"fillsCanvas":false,)"
            R"("hidesWhenSilent":false,"isEnabled":false,"look":"natural","lookStrength":1,"mirrored":true,)"
            R"("padding":0.035,"placement":"bottomRight","shadowOpacity":0.35,"shape":"circle","sharpen":0,)"
            R"("size":0.22,"tracksFace":false})");

  const CameraSettings custom({.isEnabled = true,
                               .shape = CameraShape::wide,
                               .position = UnitPoint2{0.3, 0.7},
                               .crop = {0.1, 0.1, 0.8, 0.8},
                               .look = CameraLook::lut,
                               .lookStrength = 0.4,
                               .lutAsset = "film.cube",
                               .sharpen = 0.2});
  const auto text = encodeJSON(custom);
  ASSERT_TRUE(text);
  EXPECT_NE(text->find(R"("position":{"x":0.3,"y":0.7})"), std::string::npos);
  EXPECT_NE(text->find(R"("lutAsset":"film.cube")"), std::string::npos);
  EXPECT_EQ(decodeJSON<CameraSettings>(*text), custom);
  EXPECT_EQ(std::unordered_set<CameraSettings>({custom, CameraSettings(), custom}).size(), 2u);
}

TEST(CameraShape, CasesAndAspects) {
  std::string names;
  for (CameraShape s : allCases<CameraShape>()) {
    names += std::string(rawValue(s)) + "=" + std::string(displayName(s)) + ",";
    EXPECT_EQ(aspect(s), s == CameraShape::wide ? 16.0 / 9.0 : 1.0);
  }
  EXPECT_EQ(names, "circle=Circle,roundedSquare=Rounded,square=Square,full=Full,wide=Wide (whole picture),");
  EXPECT_EQ(enumFromRaw<CameraShape>("Circle"), std::nullopt);
}

TEST(CameraPlacement, CasesAnchorsAndOpposites) {
  using P = CameraPlacement;
  struct Case {
    P placement;
    const char* displayName;
    bool corner;
    UnitPoint2 anchor;
    P opposite;
  };
  const Case cases[] = {
      {P::bottomLeft, "Bottom Left", true, {0, 1}, P::topRight},
      {P::bottomRight, "Bottom Right", true, {1, 1}, P::topLeft},
      {P::topLeft, "Top Left", true, {0, 0}, P::bottomRight},
      {P::topRight, "Top Right", true, {1, 0}, P::bottomLeft},
      {P::left, "Left Edge", false, {0, 0.5}, P::right},
      {P::right, "Right Edge", false, {1, 0.5}, P::left},
      {P::top, "Top Edge", false, {0.5, 0}, P::bottom},
      {P::bottom, "Bottom Edge", false, {0.5, 1}, P::top},
  };
  const auto all = allCases<P>();
  ASSERT_EQ(all.size(), std::size(cases));
  for (std::size_t i = 0; i < all.size(); ++i) {
    const Case& c = cases[i];
    EXPECT_EQ(all[i], c.placement);
    EXPECT_EQ(enumFromRaw<P>(rawValue(c.placement)), c.placement);
    EXPECT_EQ(displayName(c.placement), c.displayName);
    EXPECT_EQ(isCorner(c.placement), c.corner);
    EXPECT_EQ(anchor(c.placement), c.anchor);
    EXPECT_EQ(opposite(c.placement), c.opposite);
  }
}

}  // namespace
}  // namespace vx
