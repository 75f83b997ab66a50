#include <gtest/gtest.h>

#include <clocale>
#include <cstdint>
#include <limits>
#include <locale>
#include <optional>
#include <string>

#include "core/Metadata/CaptureHealth.h"

namespace vx {
namespace {

const std::string kBusy = " \u2014 your computer was busy.";

CaptureHealth frames(std::int64_t written, std::int64_t dropped, std::int64_t rejected = 0) {
  CaptureHealth h;
  h.framesWritten = written;
  h.droppedFrames = dropped;
  h.writerRejectedFrames = rejected;
  return h;
}

struct HealthCase {
  const char* name;
  CaptureHealth health;
  double lossRate;
  bool clean;
  std::optional<std::string> warning;
  std::string summary;
};

std::vector<HealthCase> healthCases() {
  const std::string stopped = "The capture stopped unexpectedly \u2014 the recording may be short.";
  CaptureHealth everything = frames(100, 0);
  everything.captureLost = true;
  everything.microphoneLost = true;
  everything.interruptions = 2;
  CaptureHealth microphone = frames(10, 0);
  microphone.microphoneLost = true;
  microphone.cameraLost = true;
  CaptureHealth camera = frames(10, 0);
  camera.cameraLost = true;
  camera.microphoneLost = false;
  CaptureHealth once = frames(50, 0);
  once.interruptions = 1;
  once.interruptedAt = {3.5};
  CaptureHealth twice = once;
  twice.interruptions = 2;
  CaptureHealth harmless = frames(30, 0);
  harmless.microphoneLost = false;
  harmless.keyboardCaptured = false;
  harmless.repeatedFrames = 900;
  harmless.memoryPressureEvents = 4;
  // Lost part-way: the time is said, not that nothing was recorded.
  CaptureHealth stoppedMic = frames(300, 0);
  stoppedMic.microphoneLost = true;
  stoppedMic.microphoneLostAt = 8.4;
  stoppedMic.cameraLost = true;
  stoppedMic.interruptions = 2;
  CaptureHealth stoppedCamera = frames(300, 0);
  stoppedCamera.cameraLost = true;
  stoppedCamera.cameraLostAt = 75;
  // The sound server went: both tracks it carried are named.
  CaptureHealth server = frames(300, 0);
  server.microphoneLost = true;
  server.microphoneLostAt = 11.2;
  server.systemAudioLostAt = 11.3;
  server.interruptions = 2;
  CaptureHealth negative = frames(7, 0);
  negative.interruptions = -1;
  return {
      {"all zero", {}, 0, true, std::nullopt, "0 frames, none dropped"},
      {"at the threshold", frames(995, 5), 0.005, false, "5 frames were dropped (0.5%)" + kBusy,
       "5 frames were dropped (0.5%)" + kBusy},
      {"below the threshold", frames(996, 4), 0.004, true, std::nullopt, "996 frames, none dropped"},
      {"one frame dropped", frames(199, 1), 0.005, false, "1 frame was dropped (0.5%)" + kBusy,
       "1 frame was dropped (0.5%)" + kBusy},
      {"one frame written", frames(1, 0), 0, true, std::nullopt, "1 frame, none dropped"},
      {"dropped and rejected", frames(588, 10, 2), 0.02, false, "12 frames were dropped (2.0%)" + kBusy,
       "12 frames were dropped (2.0%)" + kBusy},
      {"nothing written", frames(0, 3), 1, false, "3 frames were dropped (100.0%)" + kBusy,
       "3 frames were dropped (100.0%)" + kBusy},
      {"capture lost first", everything, 0, false, stopped, stopped},
      {"microphone before camera", microphone, 0, false,
       "The microphone was on but recorded nothing. The camera was on but recorded nothing.",
       "The microphone was on but recorded nothing. The camera was on but recorded nothing."},
      {"camera", camera, 0, false, "The camera was on but recorded nothing.",
       "The camera was on but recorded nothing."},
      {"microphone stopped part-way", stoppedMic, 0, false,
       "The microphone stopped at 0:08 \u2014 the rest of the recording has no microphone sound. "
       "The camera was on but recorded nothing.",
       "The microphone stopped at 0:08 \u2014 the rest of the recording has no microphone sound. "
       "The camera was on but recorded nothing."},
      {"sound server lost", server, 0, false,
       "The microphone stopped at 0:11 \u2014 the rest of the recording has no microphone sound. "
       "The system audio stopped at 0:11 \u2014 the rest of the recording has no system audio.",
       "The microphone stopped at 0:11 \u2014 the rest of the recording has no microphone sound. "
       "The system audio stopped at 0:11 \u2014 the rest of the recording has no system audio."},
      {"camera stopped part-way", stoppedCamera, 0, false,
       "The camera stopped at 1:15 \u2014 the rest of the recording has no camera picture.",
       "The camera stopped at 1:15 \u2014 the rest of the recording has no camera picture."},
      {"one interruption", once, 0, false, "The capture was interrupted 1 time and recovered.",
       "The capture was interrupted 1 time and recovered."},
      {"two interruptions", twice, 0, false, "The capture was interrupted 2 times and recovered.",
       "The capture was interrupted 2 times and recovered."},
      {"flags that do not count", harmless, 0, true, std::nullopt, "30 frames, none dropped"},
      {"negative interruptions", negative, 0, false, std::nullopt, "7 frames written"},
      {"negative total", frames(-10, 2), 0, true, std::nullopt, "-10 frames, none dropped"},
      {"large counts ungrouped", frames(1234567, 0), 0, true, std::nullopt, "1234567 frames, none dropped"},
  };
}

TEST(CaptureHealth, DerivesCleanWarningAndSummary) {
  for (const HealthCase& c : healthCases()) {
    EXPECT_DOUBLE_EQ(c.health.lossRate(), c.lossRate) << c.name;
    EXPECT_EQ(c.health.isClean(), c.clean) << c.name;
    EXPECT_EQ(c.health.warning(), c.warning) << c.name;
    EXPECT_EQ(c.health.summary(), c.summary) << c.name;
  }
  EXPECT_EQ(frames(995, 5).lossRate(), CaptureHealth::lossThreshold);
}

// Both the C locale (printf) and the C++ global locale (streams, locale-aware formatting) are German
// while the texts are made.
TEST(CaptureHealth, TextsIgnoreAGermanLocale) {
  const char* previous = std::setlocale(LC_ALL, nullptr);
  const std::string saved = previous ? previous : "C";
  if (std::setlocale(LC_ALL, "de_DE.UTF-8") == nullptr) GTEST_SKIP() << "no German locale";
  const std::locale savedGlobal = std::locale::global(std::locale("de_DE.UTF-8"));
  std::vector<std::pair<std::optional<std::string>, std::string>> texts;
  for (const HealthCase& c : healthCases()) texts.emplace_back(c.health.warning(), c.health.summary());
  std::locale::global(savedGlobal);
  std::setlocale(LC_ALL, saved.c_str());
  const auto cases = healthCases();
  for (std::size_t i = 0; i < cases.size(); ++i) {
    EXPECT_EQ(texts[i].first, cases[i].warning) << cases[i].name;
    EXPECT_EQ(texts[i].second, cases[i].summary) << cases[i].name;
  }
}

TEST(CaptureHealth, CountsFromAFileCannotOverflow) {
  constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
  constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();
  const CaptureHealth huge = frames(kMax, kMax, kMax);
  EXPECT_DOUBLE_EQ(huge.lossRate(), 1);
  EXPECT_FALSE(huge.isClean());
  EXPECT_EQ(huge.warning(), "9223372036854775807 frames were dropped (100.0%)" + kBusy);
  const CaptureHealth negative = frames(kMin, kMin, kMin);
  EXPECT_EQ(negative.lossRate(), 0);
  EXPECT_TRUE(negative.isClean());
  EXPECT_EQ(negative.summary(), "-9223372036854775808 frames, none dropped");

  const auto read = decodeJSON<CaptureHealth>(
      R"({"framesWritten":9223372036854775807,"droppedFrames":9223372036854775807,"writerRejectedFrames":1})");
  ASSERT_TRUE(read) << read.error().describe();
  EXPECT_FALSE(read->isClean());
}

TEST(CaptureHealthJSON, ReadsDefaultsAndWritesEightKeysPlusPresentFlags) {
  const auto empty = decodeJSON<CaptureHealth>("{}");
  ASSERT_TRUE(empty);
  EXPECT_EQ(*empty, CaptureHealth{});
  const auto nulls = decodeJSON<CaptureHealth>(R"({"cameraLost":null,"framesWritten":null,"other":"x"})");
  ASSERT_TRUE(nulls);
  EXPECT_EQ(*nulls, CaptureHealth{});

  EXPECT_EQ(
      encodeJSON(CaptureHealth{}),
      R"({"captureLost":false,"droppedFrames":0,"framesWritten":0,"interruptedAt":[],"interruptions":0,)"
      R"("memoryPressureEvents":0,"repeatedFrames":0,"writerRejectedFrames":0})");

  CaptureHealth full{1800, 3, 1, 40, 2, {1.25, 9}, 5, true, true};
  full.microphoneLost = false;
  full.cameraLost = true;
  const auto text = encodeJSON(full);
  ASSERT_TRUE(text);
  EXPECT_EQ(
      *text,
      R"({"cameraLost":true,"captureLost":true,"droppedFrames":3,"framesWritten":1800,"interruptedAt":[1.25,9],)"
      R"("interruptions":2,"keyboardCaptured":true,"memoryPressureEvents":5,"microphoneLost":false,)"
      R"("repeatedFrames":40,"writerRejectedFrames":1})");
  EXPECT_EQ(decodeJSON<CaptureHealth>(*text), full);
  // The times of a device lost part-way are written only when present.
  full.microphoneLostAt = 8.5;
  full.systemAudioLostAt = 8.75;
  const auto withTime = encodeJSON(full);
  ASSERT_TRUE(withTime);
  EXPECT_NE(withTime->find(R"("microphoneLostAt":8.5)"), std::string::npos) << *withTime;
  EXPECT_NE(withTime->find(R"("systemAudioLostAt":8.75)"), std::string::npos) << *withTime;
  EXPECT_EQ(withTime->find("cameraLostAt"), std::string::npos) << *withTime;
  EXPECT_EQ(decodeJSON<CaptureHealth>(*withTime), full);
  EXPECT_EQ(decodeJSON<CaptureHealth>(R"({"framesWritten":3.0})")->framesWritten, 3);

  for (const char* bad :
       {R"({"framesWritten":1.5})", R"({"droppedFrames":1e30})", R"({"interruptions":"2"})",
        R"({"interruptedAt":[1,"2"]})", R"({"interruptedAt":3})", R"({"captureLost":0})",
        R"({"keyboardCaptured":"yes"})", R"({"repeatedFrames":18446744073709551615})", "[]"}) {
    EXPECT_FALSE(decodeJSON<CaptureHealth>(bad)) << bad;
  }
}

}  // namespace
}  // namespace vx
