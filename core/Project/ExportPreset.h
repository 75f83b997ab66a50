#pragma once
// The built-in export presets: a fixed table, built once on first use and only read after that,
// from any thread. A document keeps only a preset's id (ExportSettings::presetID).

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>

#include "core/Project/ExportContainer.h"
#include "core/Project/VideoCodecChoice.h"
#include "core/Util/AspectLock.h"
#include "core/Util/ContentFit.h"
#include "core/Util/Size2.h"

namespace vx {

struct ExportPreset {
  std::string id;      // stable; used by the agent protocol and kept in presetID
  std::string name;    // the title in the preset list
  std::string detail;  // the short description shown with the name
  Size2 size;
  std::int64_t fps = 0;
  VideoCodecChoice codec = VideoCodecChoice::h264;
  ExportContainer container = ExportContainer::mp4;
  ContentFit fit = ContentFit::fit;
  std::optional<std::int64_t> maxBitrate;  // bits per second; becomes the settings' bitrateOverride

  static const ExportPreset& youtube4K();
  static const ExportPreset& youtube1080();  // also what callers take when they have no preset
  static const ExportPreset& x();
  static const ExportPreset& linkedin();
  static const ExportPreset& linkedinPortrait();
  static const ExportPreset& tiktok();
  static const ExportPreset& instagram();
  static const ExportPreset& splitVertical();
  static const ExportPreset& productHunt();
  static const ExportPreset& proRes();
  static const ExportPreset& web();
  static const ExportPreset& gif();
  // The twelve above in the order of the preset list.
  static std::span<const ExportPreset> all();

  // An MP4 without a bitrate cap: one that may be proposed for a new project.
  bool isSuggestible() const { return container == ExportContainer::mp4 && !maxBitrate; }

  // The smallest suggestible preset whose shape is within 2 % of the lock's ratio, the earlier one
  // on a tie; none for `free` and whenever nothing fits.
  static std::optional<ExportPreset> matching(AspectLock lock);

  bool operator==(const ExportPreset&) const = default;
};

}  // namespace vx

template <>
struct std::hash<vx::ExportPreset> {
  std::size_t operator()(const vx::ExportPreset& p) const noexcept;
};
