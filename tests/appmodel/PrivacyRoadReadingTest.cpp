// The recogniser on the privacy road's own pictures while its settings page scrolls beside the
// pane that stands still: the page's key and the pane's words, a few rows lower beside it, are
// read as lines of their own, each as high as its text, so that the key's cover is as high as the
// key and takes nothing of the password field's frame below it.
#include <gtest/gtest.h>

#include "PrivacyRoadScene.h"
#include "platform/vision/TextRecognizer.h"

namespace vx {
namespace {

using testing::PrivacyRoadScene;

TEST(PrivacyRoadReading, TheScrollingKeyIsReadOnItsOwnRows) {
  const PrivacyRoadScene scene;
  const auto key = std::find_if(scene.texts().begin(), scene.texts().end(),
                                [](const PrivacyRoadScene::Text& t) { return t.name == "AKIA key"; });
  ASSERT_NE(key, scene.texts().end());
  auto recognizer = makeTextRecognizer();
  ASSERT_TRUE(recognizer) << recognizer.error().message();
  constexpr double kTolerance = 3;  // pixels
  int read = 0;
  // Every picture of the scroll while the key is on the page.
  for (int tick = 72; tick <= 84; ++tick) {
    const double at = tick * PrivacyRoadScene::kTick;
    const auto box = scene.box(*key, at);
    if (!box) continue;
    const auto lines = (*recognizer)->recognize(scene.draw(tick), {});
    ASSERT_TRUE(lines) << tick;
    for (const RecognizedLine& line : *lines) {
      if (line.text.find("IAZ7") == std::string::npos) continue;
      ++read;
      EXPECT_GE(line.box.y, box->y - kTolerance) << "tick " << tick << ": \"" << line.text << "\"";
      EXPECT_LE(line.box.maxY(), box->maxY() + kTolerance) << "tick " << tick << ": \"" << line.text << "\"";
    }
  }
  EXPECT_GE(read, 6) << "pictures of the scroll the key was read in";
}

}  // namespace
}  // namespace vx
