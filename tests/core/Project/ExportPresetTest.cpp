#include <gtest/gtest.h>

#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "core/Project/ExportPreset.h"
#include "core/Project/ExportSettings.h"

namespace vx {
namespace {

using VideoCodecChoice::h264;
using VideoCodecChoice::hevc;
using VideoCodecChoice::proRes422;

TEST(ExportPreset, TheTableInListOrder) {
  struct Row {
    const ExportPreset& member;
    ExportPreset expected;
  };
  const ExportContainer mp4 = ExportContainer::mp4;
  const Row rows[] = {
      {ExportPreset::youtube4K(),
       {"youtube-4k", "YouTube", "3840 × 2160 · 60 fps", {3840, 2160}, 60, hevc, mp4, ContentFit::fit, {}}},
      {ExportPreset::youtube1080(),
       {"youtube-1080",
        "YouTube 1080p",
        "1920 × 1080 · 60 fps",
        {1920, 1080},
        60,
        h264,
        mp4,
        ContentFit::fit,
        {}}},
      {ExportPreset::x(),
       {"x", "X", "1920 × 1080 · 30 fps", {1920, 1080}, 30, h264, mp4, ContentFit::fit, {}}},
      {ExportPreset::linkedin(),
       {"linkedin", "LinkedIn", "1080 × 1080 · 30 fps", {1080, 1080}, 30, h264, mp4, ContentFit::fit, {}}},
      {ExportPreset::linkedinPortrait(),
       {"linkedin-45",
        "LinkedIn 4:5",
        "1080 × 1350 · 30 fps",
        {1080, 1350},
        30,
        h264,
        mp4,
        ContentFit::fit,
        {}}},
      {ExportPreset::tiktok(),
       {"tiktok", "TikTok", "1080 × 1920 · 30 fps", {1080, 1920}, 30, h264, mp4, ContentFit::fit, {}}},
      {ExportPreset::instagram(),
       {"instagram",
        "Instagram Reels",
        "1080 × 1920 · 30 fps",
        {1080, 1920},
        30,
        h264,
        mp4,
        ContentFit::fit,
        {}}},
      {ExportPreset::splitVertical(),
       {"split-vertical",
        "Split Vertical",
        "1080 × 1920 · camera + screen",
        {1080, 1920},
        30,
        h264,
        mp4,
        ContentFit::fill,
        {}}},
      {ExportPreset::productHunt(),
       {"product-hunt",
        "Product Hunt",
        "3840 × 2160 · 30 fps",
        {3840, 2160},
        30,
        hevc,
        mp4,
        ContentFit::fit,
        {}}},
      {ExportPreset::proRes(),
       {"prores",
        "ProRes 422",
        "3840 × 2160 · 60 fps",
        {3840, 2160},
        60,
        proRes422,
        ExportContainer::mov,
        ContentFit::fit,
        {}}},
      {ExportPreset::web(),
       {"web",
        "Web",
        "1280 × 720 · 30 fps · small file",
        {1280, 720},
        30,
        h264,
        mp4,
        ContentFit::fit,
        4'000'000}},
      {ExportPreset::gif(),
       {"gif",
        "GIF",
        "Looping · for READMEs and chats",
        {960, 540},
        15,
        h264,
        ExportContainer::gif,
        ContentFit::fit,
        {}}},
  };
  const auto all = ExportPreset::all();
  ASSERT_EQ(all.size(), std::size(rows));
  std::set<std::string> ids;
  for (std::size_t i = 0; i < all.size(); ++i) {
    EXPECT_EQ(all[i], rows[i].expected) << rows[i].expected.id;
    // The static members are the list's own rows, built once.
    EXPECT_EQ(&all[i], &rows[i].member) << rows[i].expected.id;
    EXPECT_EQ(all[i].size, all[i].size.evened()) << all[i].id;
    EXPECT_GE(all[i].fps, 1);
    ids.insert(all[i].id);
    const bool suggestible = all[i].id != "prores" && all[i].id != "web" && all[i].id != "gif";
    EXPECT_EQ(all[i].isSuggestible(), suggestible) << all[i].id;
  }
  EXPECT_EQ(ids.size(), all.size());
  EXPECT_EQ(std::hash<ExportPreset>{}(ExportPreset::x()), std::hash<ExportPreset>{}(rows[2].expected));
}

TEST(ExportPreset, TheTableIsBuiltOnceWhenThreadsRaceToIt) {
  std::vector<const ExportPreset*> seen(8);
  std::vector<std::jthread> threads;
  for (std::size_t i = 0; i < seen.size(); ++i) {
    threads.emplace_back([&seen, i] { seen[i] = ExportPreset::all().data(); });
  }
  threads.clear();
  for (const ExportPreset* p : seen) EXPECT_EQ(p, ExportPreset::all().data());
}

TEST(ExportPreset, MatchingAnAspectLock) {
  struct Case {
    AspectLock lock;
    std::optional<std::string> id;
  };
  // Widescreen ties youtube-1080 with x on size: the earlier row wins. Vertical ties tiktok,
  // instagram and split-vertical.
  const Case cases[] = {
      {AspectLock::free, std::nullopt},      {AspectLock::widescreen, "youtube-1080"},
      {AspectLock::vertical, "tiktok"},      {AspectLock::square, "linkedin"},
      {AspectLock::portrait, "linkedin-45"}, {AspectLock::classic, std::nullopt},
  };
  for (const Case& c : cases) {
    const std::optional<ExportPreset> preset = ExportPreset::matching(c.lock);
    EXPECT_EQ(preset ? std::optional(preset->id) : std::nullopt, c.id) << rawValue(c.lock);
  }
}

TEST(ExportEnumerations, RawValuesNamesAndOrder) {
  EXPECT_EQ(allCases<VideoCodecChoice>(), (std::array{h264, hevc, proRes422}));
  EXPECT_EQ(displayName(h264), "H.264");
  EXPECT_EQ(displayName(hevc), "HEVC (H.265)");
  EXPECT_EQ(displayName(proRes422), "ProRes 422");
  EXPECT_EQ(rawValue(proRes422), "proRes422");
  EXPECT_EQ(enumFromRaw<VideoCodecChoice>("prores"), std::nullopt);

  EXPECT_EQ(allCases<ExportContainer>(),
            (std::array{ExportContainer::mp4, ExportContainer::mov, ExportContainer::gif}));
  for (ExportContainer c : allCases<ExportContainer>()) EXPECT_EQ(fileExtension(c), rawValue(c));
  EXPECT_EQ(displayName(ExportContainer::mp4), "MP4");
  EXPECT_EQ(displayName(ExportContainer::mov), "MOV");
  EXPECT_EQ(displayName(ExportContainer::gif), "GIF");
  EXPECT_EQ(enumFromRaw<ExportContainer>("MP4"), std::nullopt);
}

}  // namespace
}  // namespace vx
