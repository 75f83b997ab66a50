#include "voice/Service/ElevenVoice.h"

#include <gtest/gtest.h>

#include "voice/Service/ElevenLabsClient.h"

namespace vx {
namespace {

TEST(ElevenVoice, SubtitleTakesAccentDescriptionAndUseCaseInThatOrder) {
  using Labels = std::map<std::string, std::string>;
  struct Case {
    std::optional<Labels> labels;
    std::optional<std::string> category;
    std::string subtitle;
  };
  const Case cases[] = {
      {Labels{{"use_case", "tutorial"}, {"accent", "British"}}, "premade", "British \u00B7 tutorial"},
      {Labels{{"accent", "American"}, {"description", "calm"}, {"use_case", "narration"}}, std::nullopt,
       "American \u00B7 calm \u00B7 narration"},
      {Labels{{"accent", ""}}, "premade", ""},
      {Labels{{"gender", "female"}}, "cloned", "cloned"},
      {std::nullopt, "premade", "premade"},
      {std::nullopt, std::nullopt, ""},
  };
  for (const Case& c : cases) {
    ElevenVoice v;
    v.labels = c.labels;
    v.category = c.category;
    EXPECT_EQ(v.subtitle(), c.subtitle);
  }
}

TEST(ElevenVoice, BuiltInVoicesAreTheFivePremadeOnes) {
  const auto& voices = ElevenLabsClient::builtInVoices();
  ASSERT_EQ(voices.size(), 5u);
  EXPECT_EQ(voices[0].voiceID, "60r61Qqf9WmpUt3fhHGT");
  EXPECT_EQ(voices[0].subtitle(), "American \u00B7 narration");
  EXPECT_EQ(voices[4].voiceID, "ThT5KcBeYPX3keUQqHPh");
  EXPECT_EQ(voices[4].subtitle(), "British \u00B7 tutorial");
  for (const auto& v : voices) {
    EXPECT_EQ(v.category, std::nullopt);
    EXPECT_EQ(v.previewURL, std::nullopt);
    EXPECT_EQ(v.labels->size(), 2u);
    EXPECT_TRUE(ElevenLabsClient::isValidVoiceID(v.voiceID));
  }
}

TEST(ElevenVoice, LabelsMustBeTexts) {
  auto voice = decodeJSON<ElevenVoice>(R"({"voice_id":"a","name":"A","labels":{"age":3}})");
  EXPECT_FALSE(voice);
}

}  // namespace
}  // namespace vx
