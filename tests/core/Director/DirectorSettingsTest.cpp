#include "core/Director/DirectorSettings.h"

#include <gtest/gtest.h>

#include <unordered_set>

#include "core/Util/JSONCoding.h"

namespace vx {
namespace {

TEST(DirectorSettings, DefaultsAreTheRowOfDefaults) {
  const DirectorSettings& d = DirectorSettings::defaults();
  EXPECT_TRUE(d.smartZoom && d.cursorSmoothing && d.clickHighlights && d.motionBlur && d.audioEnhancement &&
              d.background && d.cameraPositioning && d.zoomFollowsCursor);
  EXPECT_FALSE(d.removeSilence || d.captions || d.keystrokeOverlays);
  EXPECT_EQ(&d, &DirectorSettings::defaults());
}

TEST(DirectorSettings, MissingKeysTakeTheirDefaults) {
  EXPECT_EQ(decodeJSON<DirectorSettings>("{}").value(), DirectorSettings::defaults());

  const auto read =
      decodeJSON<DirectorSettings>(R"({"smartZoom":false,"captions":true,"removeSilence":null})");
  DirectorSettings expected;
  expected.smartZoom = false;
  expected.captions = true;
  EXPECT_EQ(read.value(), expected);
}

TEST(DirectorSettings, RoundTripsEveryKey) {
  DirectorSettings s;
  s.smartZoom = false;
  s.motionBlur = false;
  s.removeSilence = true;
  s.keystrokeOverlays = true;
  s.zoomFollowsCursor = false;
  const auto text = encodeJSON(s);
  ASSERT_TRUE(text);
  EXPECT_EQ(*text,
            R"({"audioEnhancement":true,"background":true,"cameraPositioning":true,"captions":false,)"
            R"("clickHighlights":true,"cursorSmoothing":true,"keystrokeOverlays":true,"motionBlur":false,)"
            R"("removeSilence":true,"smartZoom":false,"zoomFollowsCursor":false})");
  EXPECT_EQ(decodeJSON<DirectorSettings>(*text).value(), s);
}

TEST(DirectorSettings, WrongTypeFailsTheRead) {
  EXPECT_FALSE(decodeJSON<DirectorSettings>(R"({"captions":"yes"})"));
}

TEST(DirectorSettings, HashesByValue) {
  DirectorSettings a, b;
  b.captions = true;
  std::unordered_set<DirectorSettings> set{a, b, DirectorSettings::defaults()};
  EXPECT_EQ(set.size(), 2u);
}

}  // namespace
}  // namespace vx
