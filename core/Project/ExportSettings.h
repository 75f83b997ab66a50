#pragma once
// How a project is exported: output size, frame rate, codec, container and fit, an optional fixed
// bitrate, the watermark, the preset the settings came from and whether audio is written; with the
// bitrate, the file-size estimate and the file name worked out from them.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "core/Project/ExportContainer.h"
#include "core/Project/ExportPreset.h"
#include "core/Project/VideoCodecChoice.h"
#include "core/Util/ContentFit.h"
#include "core/Util/JSONCoding.h"
#include "core/Util/Size2.h"

namespace vx {

struct ExportSettings {
  Size2 size{1920, 1080};
  std::int64_t fps = 60;
  VideoCodecChoice codec = VideoCodecChoice::h264;
  ExportContainer container = ExportContainer::mp4;
  ContentFit fit = ContentFit::fit;
  std::optional<std::int64_t> bitrateOverride;  // bits per second; none: computed
  bool includeWatermark = true;
  std::optional<std::string> presetID;  // none for custom settings
  bool includesAudio = true;

  // What a project without export settings gets.
  ExportSettings() = default;
  // Makes both sides even towards zero and raises the frame rate to at least 1; the rest is kept.
  ExportSettings(Size2 size, std::int64_t fps, VideoCodecChoice codec, ExportContainer container,
                 ContentFit fit, std::optional<std::int64_t> bitrateOverride, bool includeWatermark,
                 std::optional<std::string> presetID, bool includesAudio);
  // The preset's output with its id, its bitrate cap as the override, and audio on.
  ExportSettings(const ExportPreset& preset, bool includeWatermark);

  // A custom size with the requested aspect (within a pixel or two), each side at least 16 before
  // scaling, never scaled up, its long side no longer than the source's and its short side at most
  // 80 pixels longer than the source's; both sides even.
  static Size2 clampedCustomSize(Size2 requested, Size2 source);

  // Bits per second: the override as it is, else the codec's bits per pixel at the output's size
  // and rate, at least 2,000,000.
  std::int64_t bitrate() const;
  // Bytes for `duration` seconds: a GIF from its pixels alone; a movie from the share of its
  // bitrate its encoder writes on a screen recording (all of it for ProRes), 24,000 bytes a second
  // of audio when it has audio, and 128 KiB of overhead.
  std::int64_t estimatedFileSize(double duration) const;

  // "<name> <quality><codec>" without extension, for example "Sales-Ops- demo 1080p HEVC": the
  // project name trimmed of white space (or "Export" when nothing is left) with "/" and ":" made
  // "-", the quality the size matches ("1080p", "1440p", "4K"; else the height and "p"), and " HEVC"
  // or " ProRes" for those codecs. The caller adds the container's extension.
  std::string suggestedFileName(std::string_view projectName) const;

  // Reading keeps present values as they are (odd sizes, a frame rate of 0): only the initialisers
  // correct them.
  static ExportSettings decode(const JSONReader& r);
  void encode(JSONWriter& w) const;
  bool operator==(const ExportSettings&) const = default;
};

}  // namespace vx

template <>
struct std::hash<vx::ExportSettings> {
  std::size_t operator()(const vx::ExportSettings& s) const noexcept;
};
