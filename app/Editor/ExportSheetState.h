#pragma once
// The export sheet's choices and everything derived from them: the one ExportSettings value the
// export uses, the quality chips, the size and GIF notes, the estimate and the proposed file name.
// Each sheet starts from the defaults and the project's stored export settings.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/Model/LabeledOption.h"

#include "core/Project/CanvasQuality.h"
#include "core/Project/ExportPreset.h"
#include "core/Project/ExportSettings.h"
#include "core/Util/Size2.h"

namespace vx {

struct DemoProject;

// One chip of the quality row: a quality, the preset's own size where it matches none of the
// qualities offered, or "Custom".
struct QualityChoice {
  enum class Kind { quality, presetSize, custom };
  Kind kind = Kind::quality;
  CanvasQuality quality;
  Size2 size;  // the preset's own size

  static QualityChoice of(CanvasQuality q) { return {Kind::quality, q, {}}; }
  static QualityChoice presetOwn(Size2 size) { return {Kind::presetSize, CanvasQuality::hd, size}; }
  static QualityChoice customSize() { return {Kind::custom, CanvasQuality::hd, {}}; }
  bool custom() const { return kind == Kind::custom; }
  // "1080p", "4K", "Custom"; the preset's own size by its quality or its short side ("720p").
  std::string label() const;
  // The short side the chip stands for, by which the chips are in order; none for Custom.
  std::optional<std::int64_t> shortSide() const;
  bool operator==(const QualityChoice& other) const {
    if (kind != other.kind) return false;
    if (kind == Kind::quality) return quality == other.quality;
    if (kind == Kind::presetSize) return size == other.size;
    return true;
  }
};

struct ExportSheetState {
  static constexpr std::int64_t kMinimumCustomSide = 16;
  static constexpr std::int64_t kDefaultGIFLongEdge = 720;
  static constexpr std::int64_t kMinimumGIFSide = 2;

  std::string presetID = ExportPreset::youtube1080().id;
  bool includeWatermark = false;
  std::optional<CanvasQuality> exportQuality;
  std::optional<std::int64_t> customFPS;
  std::optional<Size2> customSize;
  std::string customWidth;
  std::string customHeight;
  std::int64_t gifLongEdge = kDefaultGIFLongEdge;
  bool includesAudio = true;
  bool copied = false;

  // A sheet as it opens over `project` (null: none open): the defaults with the project's stored
  // preset, audio and watermark choices.
  static ExportSheetState opening(const DemoProject* project);
  // The same over an export under way or just finished (`last`, when there is one): its preset,
  // audio and watermark, so the sheet shows what runs rather than what the project stored.
  static ExportSheetState opening(const DemoProject* project, const std::optional<ExportSettings>& last);

  // The chosen preset; YouTube 1080p when the id names none.
  const ExportPreset& preset() const;
  bool isGIF() const;
  // The settings the export runs with.
  ExportSettings settings(const DemoProject* project) const;

  // A click on a preset's card.
  void choosePreset(const std::string& id);

  // The chips for the recording and the preset: the qualities the recording is large enough for,
  // with the preset's own size among them where it matches none of those (a size above the
  // recording's, which the size note says is scaled up, or one between the qualities), in order
  // of their short sides, then "Custom".
  std::vector<QualityChoice> qualityChips(const DemoProject* project) const;
  // The highlighted chip, always one of the chips: Custom with a custom size, else the chosen
  // quality, else the quality the preset's size matches, else the preset's own size.
  QualityChoice selectedQuality(const DemoProject* project) const;
  void chooseQuality(const QualityChoice& choice, const DemoProject* project);
  // Takes the two size fields when both hold whole numbers of at least 16.
  void applyCustomSize();

  // The frame rate the segmented control shows and writes.
  std::int64_t frameRate() const;
  void setFrameRate(std::int64_t fps) { customFPS = fps; }
  static std::vector<std::int64_t> frameRates(bool gif);

  // "Exports at W × H", with why the size is less than asked or the qualities are few.
  std::string sizeNote(const DemoProject* project) const;
  std::string gifNote(const DemoProject* project) const;
  // The estimated file size for the whole presented video (cards included) and its text.
  std::int64_t estimatedBytes(const DemoProject* project) const;
  std::string estimateText(const DemoProject* project) const;
  // The save dialog's proposed name, with the container's extension.
  std::string proposedFileName(const DemoProject* project) const;
};

// The sheet's own words.
namespace ExportSheetTexts {
inline constexpr std::string_view kTitle = "Export";
inline constexpr std::string_view kClose = "Close";
inline constexpr std::string_view kScanNow = "Scan now";
inline constexpr std::string_view kExported = "Exported";
inline constexpr std::string_view kExportedMissing = "The exported file is no longer there";
inline constexpr std::string_view kShowInFiles = "Show in Files";
inline constexpr std::string_view kCopy = "Copy";
inline constexpr std::string_view kCopyHelp = "Copy the exported file, to paste into a chat or an email";
inline constexpr std::string_view kCancel = "Cancel";
inline constexpr std::string_view kStopExport = "Stop Export";
inline constexpr std::string_view kStopScan = "Stop";
inline constexpr std::string_view kExport = "Export";
inline constexpr std::string_view kSize = "Size";
inline constexpr std::string_view kFrameRate = "Frame rate";
inline constexpr std::string_view kQuality = "Quality";
inline constexpr std::string_view kWidth = "Width";
inline constexpr std::string_view kTimes = "\u00d7";
inline constexpr std::string_view kHeight = "Height";
inline constexpr std::string_view kPixels = "px";
inline constexpr std::string_view kWatermark = "Include watermark";
inline constexpr std::string_view kWatermarkHelp = "A small Vexmara mark in the corner";
inline constexpr std::string_view kAudio = "Include audio";
inline constexpr std::string_view kAudioHelp = "Off exports a silent video, with no audio track";
inline constexpr std::string_view kEstimatedSize = "Estimated size";
inline constexpr std::string_view kOptions = "Options";
}  // namespace ExportSheetTexts

// The GIF's sizes by their long edge: 480 "Small", 720 "Medium", 960 "Large".
std::vector<LabeledOption<std::int64_t>> gifSizes();

// The recording's size (1920 × 1080 without a project).
Size2 exportSourceSize(const DemoProject* project);

}  // namespace vx
