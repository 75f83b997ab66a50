#include <gtest/gtest.h>

#include <fmt/format.h>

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
    std::string_view id, name, detail;
  };
  const Row rows[] = {
      {ExportPreset::youtube4K(), "youtube-4k", "YouTube", "3840 × 2160 · 60 fps"},
      {ExportPreset::youtube1080(), "youtube-1080", "YouTube 1080p", "1920 × 1080 · 60 fps"},
      {ExportPreset::x(), "x", "X", "1920 × 1080 · 30 fps"},
      {ExportPreset::linkedin(), "linkedin", "LinkedIn", "1080 × 1080 · 30 fps"},
      {ExportPreset::linkedinPortrait(), "linkedin-45", "LinkedIn 4:5", "1080 × 1350 · 30 fps"},
      {ExportPreset::tiktok(), "tiktok", "TikTok", "1080 × 1920 · 30 fps"},
      {ExportPreset::instagram(), "instagram", "Instagram Reels", "1080 × 1920 · 30 fps"},
      {ExportPreset::splitVertical(), "split-vertical", "Split Vertical", "1080 × 1920 · camera + screen"},
      {ExportPreset::productHunt(), "product-hunt", "Product Hunt", "3840 × 2160 · 30 fps"},
      {ExportPreset::proRes(), "prores", "ProRes 422", "3840 × 2160 · 60 fps"},
      {ExportPreset::web(), "web", "Web", "1280 × 720 · 30 fps · small file"},
      {ExportPreset::gif(), "gif", "GIF", "Looping · for READMEs and chats"},
  };
  const auto all = ExportPreset::all();
  ASSERT_EQ(all.size(), std::size(rows));
  std::set<std::string> ids;
  for (std::size_t i = 0; i < all.size(); ++i) {
    const ExportPreset& p = all[i];
    // The static members are the list's own rows, built once.
    EXPECT_EQ(&p, &rows[i].member) << rows[i].id;
    EXPECT_EQ(p.id, rows[i].id);
    EXPECT_EQ(p.name, rows[i].name);
    EXPECT_EQ(p.detail, rows[i].detail);
    ids.insert(p.id);
    EXPECT_EQ(p.size, p.size.evened()) << p.id;
    // A detail that states the size and rate states the preset's own.
    if (p.detail.front() != 'L') {
      EXPECT_TRUE(p.detail.starts_with(fmt::format("{} × {} · ", p.size.width, p.size.height))) << p.id;
      if (p.id != "split-vertical") {
        EXPECT_NE(p.detail.find(fmt::format(" · {} fps", p.fps)), std::string::npos) << p.id;
      }
    }
    EXPECT_EQ(p.fit, p.id == "split-vertical" ? ContentFit::fill : ContentFit::fit) << p.id;
    EXPECT_EQ(p.maxBitrate, p.id == "web" ? std::optional<std::int64_t>(4'000'000) : std::nullopt) << p.id;
    const ExportContainer container = p.id == "prores" ? ExportContainer::mov
                                      : p.id == "gif"  ? ExportContainer::gif
                                                       : ExportContainer::mp4;
    EXPECT_EQ(p.container, container) << p.id;
    const bool suggestible = p.id != "prores" && p.id != "web" && p.id != "gif";
    EXPECT_EQ(p.isSuggestible(), suggestible) << p.id;
  }
  EXPECT_EQ(ids.size(), all.size());
  // Sizes, rates and codecs are checked through the bitrates of every row (ExportSettingsTest).
  EXPECT_EQ(ExportPreset::gif().size, (Size2{960, 540}));
  EXPECT_EQ(ExportPreset::gif().fps, 15);
  ExportPreset copy = ExportPreset::x();
  EXPECT_EQ(std::hash<ExportPreset>{}(copy), std::hash<ExportPreset>{}(ExportPreset::x()));
  copy.fps = 60;
  EXPECT_NE(copy, ExportPreset::x());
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
