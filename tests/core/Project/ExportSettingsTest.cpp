#include <gtest/gtest.h>

#include <cmath>

#include <cstdint>
#include <limits>
#include <optional>
#include <string>

#include "core/Project/ExportSettings.h"
#include "core/Util/JSONCoding.h"

namespace vx {
namespace {

constexpr std::int64_t kLargestCount = std::int64_t{1} << 53;

ExportSettings custom(Size2 size, std::int64_t fps, VideoCodecChoice codec = VideoCodecChoice::h264,
                      ExportContainer container = ExportContainer::mp4) {
  return ExportSettings(size, fps, codec, container, ContentFit::fit, std::nullopt, true, std::nullopt, true);
}

TEST(ExportSettings, TheDefaultIsYouTube1080WithoutItsPreset) {
  const ExportSettings s;
  EXPECT_EQ(s.size, (Size2{1920, 1080}));
  EXPECT_EQ(s.fps, 60);
  EXPECT_EQ(s.codec, VideoCodecChoice::h264);
  EXPECT_EQ(s.container, ExportContainer::mp4);
  EXPECT_EQ(s.fit, ContentFit::fit);
  EXPECT_FALSE(s.bitrateOverride);
  EXPECT_TRUE(s.includeWatermark);
  EXPECT_FALSE(s.presetID);
  EXPECT_TRUE(s.includesAudio);
}

TEST(ExportSettings, InitialiserEvensTheSizeAndRaisesTheFrameRate) {
  struct Case {
    Size2 size;
    std::int64_t fps;
    Size2 storedSize;
    std::int64_t storedFps;
  };
  const Case cases[] = {
      {{1921, 1081}, 0, {1920, 1080}, 1}, {{1920, 1080}, -5, {1920, 1080}, 1},
      {{-3, 7}, 1, {-2, 6}, 1},           {{2, 2}, 2, {2, 2}, 2},
      {{1, 1}, 240, {0, 0}, 240},
  };
  for (const Case& c : cases) {
    const ExportSettings s(c.size, c.fps, VideoCodecChoice::hevc, ExportContainer::mov, ContentFit::stretch,
                           123, false, "mine", false);
    EXPECT_EQ(s.size, c.storedSize) << c.size.width;
    EXPECT_EQ(s.fps, c.storedFps) << c.fps;
    EXPECT_EQ(s.codec, VideoCodecChoice::hevc);
    EXPECT_EQ(s.container, ExportContainer::mov);
    EXPECT_EQ(s.fit, ContentFit::stretch);
    EXPECT_EQ(s.bitrateOverride, 123);
    EXPECT_FALSE(s.includeWatermark);
    EXPECT_EQ(s.presetID, "mine");
    EXPECT_FALSE(s.includesAudio);
  }
}

TEST(ExportSettings, FromAPreset) {
  for (const ExportPreset& preset : ExportPreset::all()) {
    for (bool watermark : {true, false}) {
      const ExportSettings s(preset, watermark);
      EXPECT_EQ(s.size, preset.size) << preset.id;
      EXPECT_EQ(s.fps, preset.fps);
      EXPECT_EQ(s.codec, preset.codec);
      EXPECT_EQ(s.container, preset.container);
      EXPECT_EQ(s.fit, preset.fit);
      EXPECT_EQ(s.bitrateOverride,
                preset.id == "web" ? std::optional<std::int64_t>(4'000'000) : std::nullopt);
      EXPECT_EQ(s.includeWatermark, watermark);
      EXPECT_EQ(s.presetID, preset.id);
      EXPECT_TRUE(s.includesAudio);
    }
  }
}

TEST(ExportSettings, BitrateOfEveryPreset) {
  struct Case {
    const ExportPreset& preset;
    std::int64_t bitrate;
  };
  const Case cases[] = {
      {ExportPreset::youtube1080(), 12'441'600},
      {ExportPreset::youtube4K(), 32'348'160},
      {ExportPreset::productHunt(), 16'174'080},
      {ExportPreset::proRes(), 447'897'600},
      {ExportPreset::x(), 6'220'800},
      {ExportPreset::tiktok(), 6'220'800},
      {ExportPreset::instagram(), 6'220'800},
      {ExportPreset::splitVertical(), 6'220'800},
      {ExportPreset::linkedin(), 3'499'200},
      {ExportPreset::linkedinPortrait(), 4'374'000},
      {ExportPreset::gif(), 2'000'000},  // 777,600 computed, raised to the floor
      {ExportPreset::web(), 4'000'000},  // the override, though the formula gives 2,764,800
  };
  for (const Case& c : cases) EXPECT_EQ(ExportSettings(c.preset, true).bitrate(), c.bitrate) << c.preset.id;

  ExportSettings web(ExportPreset::web(), true);
  web.bitrateOverride.reset();
  EXPECT_EQ(web.bitrate(), 2'764'800);
  web.bitrateOverride = 500'000;  // an override is returned whatever its size
  EXPECT_EQ(web.bitrate(), 500'000);
}

TEST(ExportSettings, BitrateOfSizesFromFilesSaturatesInsteadOfWrapping) {
  ExportSettings huge;
  huge.size = {std::int64_t{1} << 40, std::int64_t{1} << 40};  // width × height overflows 64 bits
  huge.fps = 60;
  EXPECT_EQ(huge.bitrate(), kLargestCount);
  huge.size = {3'000'000'000, 3'000'000'000};
  huge.fps = 2'000'000'000;
  EXPECT_EQ(huge.bitrate(), kLargestCount);
  // Nonsense from a file gives the floor, not a negative rate.
  ExportSettings negative;
  negative.size = {-1920, 1080};
  EXPECT_EQ(negative.bitrate(), 2'000'000);
  negative.fps = 0;
  negative.size = {1920, 1080};
  EXPECT_EQ(negative.bitrate(), 2'000'000);
}

TEST(ExportSettings, EstimatedFileSize) {
  ExportSettings youtube(ExportPreset::youtube1080(), true);
  ExportSettings silent = youtube;
  silent.includesAudio = false;
  const ExportSettings web(ExportPreset::web(), true);
  const ExportSettings gif(ExportPreset::gif(), true);
  ExportSettings mov(ExportPreset::proRes(), true);
  struct Case {
    const char* label;
    const ExportSettings& settings;
    double duration;
    std::int64_t bytes;
  };
  const Case cases[] = {
      // H.264 writes about 27 % of its 12.4 Mbit/s target on a screen recording.
      {"youtube-1080, 10 s", youtube, 10, 4'199'040 + 240'000 + 131'072},
      {"youtube-1080 without audio, 10 s", silent, 10, 4'199'040 + 131'072},
      {"web, 60 s", web, 60, 8'100'000 + 1'440'000 + 131'072},
      {"gif, 10 s", gif, 10, 1'244'160},
      {"movie, 0 s", youtube, 0, 131'072},
      {"gif, 0 s", gif, 0, 0},
      {"prores, 1 s", mov, 1, 447'897'600 / 8 + 24'000 + 131'072},
      {"youtube-1080, 0.3 s: the fraction is cut", youtube, 0.3, 125'971 + 7'200 + 131'072},
      {"movie, not a number", youtube, std::numeric_limits<double>::quiet_NaN(), 131'072},
      {"gif, not a number", gif, std::numeric_limits<double>::quiet_NaN(), 0},
      {"movie, forever", youtube, std::numeric_limits<double>::infinity(), kLargestCount},
      {"gif, forever", gif, std::numeric_limits<double>::infinity(), kLargestCount},
  };
  for (const Case& c : cases) EXPECT_NEAR(c.settings.estimatedFileSize(c.duration), c.bytes, 1) << c.label;
}

// The estimates beside the files a walk through the application exported and read back: a 21.95 s
// take of a terminal with a clock on a 1920 × 1080 screen, two zooms and a title, exported as
// YouTube 1080p (7,979,027 bytes) and as the GIF at its medium size (720 × 404, 1,384,099 bytes).
TEST(ExportSettings, EstimatesStayWithinThirtyPercentOfRealExports) {
  const struct {
    const char* label;
    ExportSettings settings;
    double written;
  } cases[] = {
      {"mp4", ExportSettings(ExportPreset::youtube1080(), false), 7'979'027},
      {"gif", ExportSettings({720, 404}, 15, VideoCodecChoice::h264, ExportContainer::gif, ContentFit::fit,
                             std::nullopt, false, "gif", false),
       1'384'099},
  };
  for (const auto& c : cases) {
    const double estimate = static_cast<double>(c.settings.estimatedFileSize(21.95));
    EXPECT_LT(std::abs(estimate - c.written) / c.written, 0.3) << c.label << ": " << estimate;
  }
}

TEST(ExportSettings, ClampedCustomSize) {
  struct Case {
    Size2 requested, source, expected;
  };
  const Size2 hd{1920, 1080};
  const Case cases[] = {
      {{3840, 2160}, hd, {1920, 1080}},
      {{1080, 1920}, hd, {1080, 1920}},  // short side 1080 ≤ 1160, long side 1920 ≤ 1920
      {{2000, 2000}, hd, {1160, 1160}},
      {{1920, 1200}, hd, {1856, 1160}},
      {{1001, 501}, hd, {1000, 500}},  // never scaled up, only evened
      {{10, 10}, hd, {16, 16}},
      {{-50, 0}, hd, {16, 16}},
      {{1280, 720}, {1080, 1920}, {1280, 720}},  // the source's orientation does not matter
      {{10, 10}, {0, 0}, {16, 16}},
      {{15, 3}, {0, 0}, {16, 16}},
      {{std::numeric_limits<std::int64_t>::max(), 1000}, hd, {1920, 0}},
  };
  for (const Case& c : cases) {
    const Size2 s = ExportSettings::clampedCustomSize(c.requested, c.source);
    EXPECT_EQ(s, c.expected) << c.requested.width << "×" << c.requested.height << " from " << c.source.width
                             << "×" << c.source.height;
  }
}

TEST(ExportSettings, SuggestedFileName) {
  using VideoCodecChoice::h264;
  using VideoCodecChoice::hevc;
  using VideoCodecChoice::proRes422;
  struct Case {
    const char* projectName;
    Size2 size;
    VideoCodecChoice codec;
    const char* expected;
  };
  const Case cases[] = {
      {"  Sales/Ops: demo ", {1920, 1080}, hevc, "Sales-Ops- demo 1080p HEVC"},
      {"", {3840, 2160}, proRes422, "Export 4K ProRes"},
      {" \t\r\n ", {3840, 2160}, proRes422, "Export 4K ProRes"},
      {"Demo", {2560, 1440}, h264, "Demo 1440p"},
      {"Demo", {1000, 700}, h264, "Demo 700p"},
      {"Demo", {1080, 1920}, h264, "Demo 1080p"},  // the shorter side decides
      {"Demo", {1000, 1000}, h264, "Demo 1080p"},  // 80 pixels off still matches
      {"Demo", {2000, 998}, h264, "Demo 998p"},
      {"Demo", {998, 2000}, h264, "Demo 2000p"},  // no quality: the height, not the shorter side
      {"\u00A0D\u00E9mo\u3000\u2028", {1920, 1080}, h264, "D\u00E9mo 1080p"},
      {"a  b::c//", {1920, 1080}, h264, "a  b--c-- 1080p"},
      {"\xFF Demo\t", {1920, 1080}, h264, "\xFF Demo 1080p"},
      // Never a hidden file, nor a name read backwards.
      {"../x", {1920, 1080}, h264, "-x 1080p"},
      {". .hidden", {1920, 1080}, h264, "hidden 1080p"},
      {"...", {1920, 1080}, h264, "Export 1080p"},
      {"Invoice\u202Efdp.exe", {1920, 1080}, h264, "Invoicefdp.exe 1080p"},
  };
  for (const Case& c : cases) {
    ExportSettings s = custom(c.size, 30, c.codec);
    s.size = c.size;  // as stored, odd sides included
    EXPECT_EQ(s.suggestedFileName(c.projectName), c.expected) << c.projectName;
  }
}

TEST(ExportSettingsJSON, WritesSortedKeysAndLeavesOutAbsentOptionals) {
  ExportSettings web(ExportPreset::web(), false);
  const auto text = encodeJSON(web);
  ASSERT_TRUE(text);
  EXPECT_EQ(
      *text,
      R"({"bitrateOverride":4000000,"codec":"h264","container":"mp4","fit":"fit","fps":30,)"
      R"("includeWatermark":false,"includesAudio":true,"presetID":"web","size":{"height":720,"width":1280}})");
  const auto back = decodeJSON<ExportSettings>(*text);
  ASSERT_TRUE(back) << back.error().describe();
  EXPECT_EQ(*back, web);
  EXPECT_EQ(std::hash<ExportSettings>{}(*back), std::hash<ExportSettings>{}(web));

  EXPECT_EQ(encodeJSON(ExportSettings{}),
            R"({"codec":"h264","container":"mp4","fit":"fit","fps":60,"includeWatermark":true,)"
            R"("includesAudio":true,"size":{"height":1080,"width":1920}})");
}

TEST(ExportSettingsJSON, MissingAndNullKeysTakeTheDefaultsAndStoredValuesAreKept) {
  for (const char* text :
       {"{}", R"({"size":null,"fps":null,"codec":null,"container":null,"fit":null,"bitrateOverride":null,)"
              R"("includeWatermark":null,"presetID":null,"includesAudio":null,"quality":"best"})"}) {
    const auto s = decodeJSON<ExportSettings>(text);
    ASSERT_TRUE(s) << s.error().describe();
    EXPECT_EQ(*s, ExportSettings{}) << text;
  }
  // The reader does not correct what the initialisers would.
  const auto odd = decodeJSON<ExportSettings>(R"({"fps":0,"size":{"width":1921,"height":1081}})");
  ASSERT_TRUE(odd);
  EXPECT_EQ(odd->fps, 0);
  EXPECT_EQ(odd->size, (Size2{1921, 1081}));
  const auto full = decodeJSON<ExportSettings>(
      R"({"codec":"proRes422","container":"mov","fit":"fill","includesAudio":false,"bitrateOverride":-1})");
  ASSERT_TRUE(full);
  EXPECT_EQ(full->codec, VideoCodecChoice::proRes422);
  EXPECT_EQ(full->container, ExportContainer::mov);
  EXPECT_EQ(full->fit, ContentFit::fill);
  EXPECT_FALSE(full->includesAudio);
  EXPECT_EQ(full->bitrateOverride, -1);
}

TEST(ExportSettingsJSON, BadValuesFailTheWholeSettings) {
  struct Case {
    const char* text;
    const char* described;
  };
  const Case cases[] = {
      {R"({"codec":"av1"})", "codec: Cannot initialize VideoCodecChoice from invalid String value av1"},
      {R"({"container":"webm"})",
       "container: Cannot initialize ExportContainer from invalid String value webm"},
      {R"({"fit":"cover"})", "fit: Cannot initialize ContentFit from invalid String value cover"},
      {R"({"fps":29.97})", "fps: Parsed JSON number <29.97> does not fit in Int."},
      {R"({"fps":"60"})", "fps: Expected to decode Int but found a string instead."},
      {R"({"size":{"width":1280}})", "size.height: missing"},
      {R"({"size":"1280x720"})", "size: Expected to decode Dictionary but found a string instead."},
      {R"({"bitrateOverride":4e6,"presetID":7})",
       "presetID: Expected to decode String but found a number instead."},
      {R"({"includeWatermark":"no"})",
       "includeWatermark: Expected to decode Bool but found a string instead."},
      {R"({"includesAudio":0})", "includesAudio: Expected to decode Bool but found a number instead."},
  };
  for (const Case& c : cases) {
    const auto result = decodeJSON<ExportSettings>(c.text);
    ASSERT_FALSE(result) << c.text;
    EXPECT_EQ(result.error().describe(), c.described) << c.text;
  }
}

}  // namespace
}  // namespace vx
