#include "core/Project/ExportPreset.h"

#include <array>
#include <cmath>

namespace vx {

namespace {

// A preset suits a ratio when its own is closer than this share of it.
constexpr double kRatioTolerance = 0.02;
constexpr std::int64_t kWebBitrate = 4'000'000;

enum Row : std::size_t {
  youtube4KRow,
  youtube1080Row,
  xRow,
  linkedinRow,
  linkedinPortraitRow,
  tiktokRow,
  instagramRow,
  splitVerticalRow,
  productHuntRow,
  proResRow,
  webRow,
  gifRow,
  rowCount,
};

using ContentFit::fill;
using ContentFit::fit;
using ExportContainer::gif;
using ExportContainer::mov;
using ExportContainer::mp4;
using VideoCodecChoice::h264;
using VideoCodecChoice::hevc;
using VideoCodecChoice::proRes422;

// Built on first use; the initialisation of a local static is safe when threads race to it.
const std::array<ExportPreset, rowCount>& presetTable() {
  // clang-format off
  static const std::array<ExportPreset, rowCount> presets = {{
      {"youtube-4k", "YouTube", "3840 × 2160 · 60 fps", {3840, 2160}, 60, hevc, mp4, fit, {}},
      {"youtube-1080", "YouTube 1080p", "1920 × 1080 · 60 fps", {1920, 1080}, 60, h264, mp4, fit, {}},
      {"x", "X", "1920 × 1080 · 30 fps", {1920, 1080}, 30, h264, mp4, fit, {}},
      {"linkedin", "LinkedIn", "1080 × 1080 · 30 fps", {1080, 1080}, 30, h264, mp4, fit, {}},
      {"linkedin-45", "LinkedIn 4:5", "1080 × 1350 · 30 fps", {1080, 1350}, 30, h264, mp4, fit, {}},
      {"tiktok", "TikTok", "1080 × 1920 · 30 fps", {1080, 1920}, 30, h264, mp4, fit, {}},
      {"instagram", "Instagram Reels", "1080 × 1920 · 30 fps", {1080, 1920}, 30, h264, mp4, fit, {}},
      {"split-vertical", "Split Vertical", "1080 × 1920 · camera + screen", {1080, 1920}, 30, h264, mp4, fill, {}},
      {"product-hunt", "Product Hunt", "3840 × 2160 · 30 fps", {3840, 2160}, 30, hevc, mp4, fit, {}},
      {"prores", "ProRes 422", "3840 × 2160 · 60 fps", {3840, 2160}, 60, proRes422, mov, fit, {}},
      {"web", "Web", "1280 × 720 · 30 fps · small file", {1280, 720}, 30, h264, mp4, fit, kWebBitrate},
      {"gif", "GIF", "Looping · for READMEs and chats", {960, 540}, 15, h264, gif, fit, {}},
  }};
  // clang-format on
  return presets;
}

}  // namespace

const ExportPreset& ExportPreset::youtube4K() { return presetTable()[youtube4KRow]; }
const ExportPreset& ExportPreset::youtube1080() { return presetTable()[youtube1080Row]; }
const ExportPreset& ExportPreset::x() { return presetTable()[xRow]; }
const ExportPreset& ExportPreset::linkedin() { return presetTable()[linkedinRow]; }
const ExportPreset& ExportPreset::linkedinPortrait() { return presetTable()[linkedinPortraitRow]; }
const ExportPreset& ExportPreset::tiktok() { return presetTable()[tiktokRow]; }
const ExportPreset& ExportPreset::instagram() { return presetTable()[instagramRow]; }
const ExportPreset& ExportPreset::splitVertical() { return presetTable()[splitVerticalRow]; }
const ExportPreset& ExportPreset::productHunt() { return presetTable()[productHuntRow]; }
const ExportPreset& ExportPreset::proRes() { return presetTable()[proResRow]; }
const ExportPreset& ExportPreset::web() { return presetTable()[webRow]; }
const ExportPreset& ExportPreset::gif() { return presetTable()[gifRow]; }

std::span<const ExportPreset> ExportPreset::all() { return presetTable(); }

std::optional<ExportPreset> ExportPreset::matching(AspectLock lock) {
  const std::optional<double> target = ratio(lock);
  if (!target) return std::nullopt;
  const double r = *target;
  const ExportPreset* best = nullptr;
  for (const ExportPreset& p : presetTable()) {
    if (!p.isSuggestible()) continue;
    const double own = static_cast<double>(p.size.width) / static_cast<double>(p.size.height);
    if (!(std::abs(own - r) / r < kRatioTolerance)) continue;
    // The table's sizes are small; their products cannot overflow.
    if (best == nullptr || p.size.width * p.size.height < best->size.width * best->size.height) best = &p;
  }
  if (best == nullptr) return std::nullopt;
  return *best;
}

}  // namespace vx

std::size_t std::hash<vx::ExportPreset>::operator()(const vx::ExportPreset& p) const noexcept {
  std::size_t h = std::hash<std::string>{}(p.id);
  for (std::size_t part :
       {std::hash<std::string>{}(p.name), std::hash<std::string>{}(p.detail), std::hash<vx::Size2>{}(p.size),
        std::hash<std::int64_t>{}(p.fps), static_cast<std::size_t>(p.codec),
        static_cast<std::size_t>(p.container), static_cast<std::size_t>(p.fit),
        std::hash<std::optional<std::int64_t>>{}(p.maxBitrate)}) {
    h = h * 31 + part;
  }
  return h;
}
