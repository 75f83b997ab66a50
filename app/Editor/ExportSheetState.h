#pragma once
// The export sheet's choices and everything derived from them: the one ExportSettings value the
// export uses, the quality chips, the size and GIF notes, the estimate and the proposed file name.
// Each sheet starts from the defaults and the project's stored export settings.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/Project/CanvasQuality.h"
#include "core/Project/ExportPreset.h"
#include "core/Project/ExportSettings.h"
#include "core/Util/Size2.h"

namespace vx {

struct DemoProject;

// One chip of the quality row: a quality, or "Custom".
struct QualityChoice {
  bool custom = false;
  CanvasQuality quality;

  static QualityChoice of(CanvasQuality q) { return {false, q}; }
  static QualityChoice customSize() { return {true, CanvasQuality::hd}; }
  std::string label() const;
  bool operator==(const QualityChoice& other) const {
    return custom == other.custom && (custom || quality == other.quality);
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

  // The chosen preset; YouTube 1080p when the id names none.
  const ExportPreset& preset() const;
  bool isGIF() const;
  // The settings the export runs with.
  ExportSettings settings(const DemoProject* project) const;

  // A click on a preset's card.
  void choosePreset(const std::string& id);

  // The chips for the recording: the qualities it is large enough for, then "Custom".
  static std::vector<QualityChoice> qualityChips(const DemoProject* project);
  // The highlighted chip: Custom with a custom size, else the chosen quality or the one the
  // preset's size matches; nothing when neither has one.
  std::optional<QualityChoice> selectedQuality() const;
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

// The recording's size (1920 × 1080 without a project).
Size2 exportSourceSize(const DemoProject* project);

}  // namespace vx
