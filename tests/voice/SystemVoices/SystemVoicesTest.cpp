#include "voice/SystemVoices/SystemVoices.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/tts/SpeechSynthesizer.h"
#include "voice/Voiceover/VoiceoverStudio.h"

namespace vx {
namespace {

// The synthesiser's voice list and rate as data; speaking is not asked of it.
class ListedVoices final : public SpeechSynthesizer {
 public:
  std::vector<SynthVoice> list;
  std::vector<SynthVoice> voices() override { return list; }
  float defaultRate() const override { return 200; }
  std::expected<void, TTSError> render(const Utterance&, const BufferSink&) override { return {}; }
};

TEST(SystemVoices, SystemIdsBeginWithTheLowerCasePrefix) {
  EXPECT_TRUE(SystemVoices::isSystem("system:"));
  EXPECT_TRUE(SystemVoices::isSystem("system:gmw/en-US"));
  EXPECT_FALSE(SystemVoices::isSystem("System:gmw/en-US"));
  EXPECT_FALSE(SystemVoices::isSystem("60r61Qqf9WmpUt3fhHGT"));
  EXPECT_EQ(SystemVoices::platformIdentifier("system:gmw/en-US"), "gmw/en-US");
}

TEST(SystemVoices, VoicesOfTheLanguageByQualityThenName) {
  using Q = SynthVoice::Quality;
  ListedVoices synth;
  synth.list = {{"z", "Zed", "en-US", Q::standard, false},  {"p2", "Pia", "en-GB", Q::premium, false},
                {"e", "Eve", "en-US", Q::enhanced, false},  {"p1", "Ann", "en-US", Q::premium, false},
                {"f", "Fleur", "fr-FR", Q::premium, false}, {"n", "Bells", "en-US", Q::standard, true},
                {"a", "alice", "en", Q::standard, false},   {"b", "Bob", "en-AU", Q::standard, false}};
  const auto voices = SystemVoices::available(synth, "en");
  std::vector<std::string> ids;
  for (const auto& v : voices) ids.push_back(v.id);
  EXPECT_EQ(ids, (std::vector<std::string>{"system:p1", "system:p2", "system:e", "system:b", "system:z", "system:a"}));
  EXPECT_EQ(voices[0].quality, "Premium");
  EXPECT_EQ(voices[2].quality, "Enhanced");
  EXPECT_EQ(voices[3].quality, "");
}

TEST(SystemVoices, TheRateIsTheSpeedTimesAShareOfTheNormalRate) {
  ListedVoices synth;
  EXPECT_FLOAT_EQ(SystemVoices::utterance(synth, "x", "system:v", 1.5).rate, 1.5f * (200 * 0.92f));
  EXPECT_FLOAT_EQ(SystemVoices::utterance(synth, "x", "system:v", 1.0).rate, 200 * 0.92f);
  EXPECT_EQ(SystemVoices::utterance(synth, "x", "system:v", 1.0).voiceIdentifier, "v");
}

class EspeakVoices : public ::testing::Test {
 protected:
  void SetUp() override {
    folder = std::filesystem::temp_directory_path() / ("vexmara-tts-" + UUID::random().uuidString());
    std::filesystem::create_directories(folder);
  }
  void TearDown() override { std::filesystem::remove_all(folder); }

  std::unique_ptr<SpeechSynthesizer> synth = makeEspeakSynthesizer();
  std::filesystem::path folder;
};

TEST_F(EspeakVoices, EnglishVoicesAreListed) {
  const auto voices = SystemVoices::available(*synth, "en");
  ASSERT_FALSE(voices.empty());
  bool american = false;
  for (const auto& v : voices) {
    EXPECT_TRUE(v.id.starts_with("system:"));
    EXPECT_EQ(v.quality, "");
    american = american || v.id == "system:gmw/en-US";
  }
  EXPECT_TRUE(american);
  for (const auto& v : SystemVoices::available(*synth, "fr")) EXPECT_EQ(v.id.find("en-"), std::string::npos);
}

TEST_F(EspeakVoices, WritingReplacesTheFileWithWholeSpeech) {
  const auto file = folder / "line.caf";
  {
    std::FILE* old = std::fopen(file.c_str(), "w");
    std::fputs("old contents", old);
    std::fclose(old);
  }
  ASSERT_TRUE(SystemVoices::write(*synth, "Hello, this is a test of the system voice.", "system:gmw/en-US", 1.0, file));
  auto seconds = VoiceoverStudio::duration(file);
  ASSERT_TRUE(seconds) << seconds.error().message();
  EXPECT_GT(*seconds, 1.0);
  EXPECT_LT(*seconds, 6.0);
  // Faster speech is shorter.
  const auto fast = folder / "fast.caf";
  ASSERT_TRUE(SystemVoices::write(*synth, "Hello, this is a test of the system voice.", "system:gmw/en-US", 2.0, fast));
  EXPECT_LT(*VoiceoverStudio::duration(fast), *seconds * 0.8);
  // Only the finished files are left in the folder.
  int entries = 0;
  for (const auto& e : std::filesystem::directory_iterator(folder)) {
    (void)e;
    ++entries;
  }
  EXPECT_EQ(entries, 2);
}

TEST_F(EspeakVoices, AnUnknownVoiceSpeaksWithTheDefaultOne) {
  const auto file = folder / "line.caf";
  ASSERT_TRUE(SystemVoices::write(*synth, "Still spoken.", "system:no/such-voice", 1.0, file));
  EXPECT_TRUE(std::filesystem::exists(file));
}

TEST_F(EspeakVoices, AnUnwritableFolderFailsWithTheReason) {
  auto written = SystemVoices::write(*synth, "Hello.", "system:gmw/en-US", 1.0, folder / "missing" / "line.caf");
  ASSERT_FALSE(written);
  EXPECT_NE(written.error().message().find("line.caf"), std::string::npos) << written.error().message();
}

}  // namespace
}  // namespace vx
