#include "core/Project/ExportSettings.h"

#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <utility>

#include <fmt/format.h>

#include "core/Project/CanvasQuality.h"
#include "core/Util/CheckedMath.h"
#include "core/Util/ControlCharacters.h"
#include "core/Util/FileNameLength.h"

namespace vx {

namespace {

constexpr std::int64_t kMinimumBitrate = 2'000'000;
// Bytes per pixel of a GIF of a screen recording, and the share of their target rate H.264 and HEVC
// write there (average-bit-rate coding of a desktop's mostly still pictures, zooms and titles
// included), both as measured on exports read back: a 22 s 1080p60 take of a terminal with two
// zooms and a title came out at 2.7 of the 12.4 Mbit/s asked for, its 720 × 404 GIF at 0.0145
// bytes a pixel, and an earlier walk's at 0.36 and 0.017. ProRes codes each frame at its own
// quality, at about its rate.
constexpr double kGIFBytesPerPixel = 0.016;
constexpr double kScreenRateShare = 0.27;
constexpr double kBytesPerBit = 0.125;
constexpr double kAudioBytesPerSecond = 24'000;
constexpr std::int64_t kContainerOverhead = 131'072;
constexpr std::int64_t kMinimumCustomSide = 16;
// How far the short side of a custom size may exceed the source's.
constexpr double kShortSideAllowance = 80;
// Counts shown to agents travel as doubles, which hold integers exactly up to 2^53.
constexpr std::int64_t kLargestCount = std::int64_t{1} << 53;

std::int64_t atLeastOneFrame(std::int64_t fps) { return fps >= 2 ? fps : 1; }

// width × height × fps as a double, exact whenever the product fits in 64 bits; a larger one is
// approximated rather than wrapped.
double pixelsPerSecond(Size2 size, std::int64_t fps) {
  const std::optional<std::int64_t> pixels = CheckedMath::multiply(size.width, size.height);
  const std::optional<std::int64_t> product = pixels ? CheckedMath::multiply(*pixels, fps) : std::nullopt;
  if (product) return static_cast<double>(*product);
  return static_cast<double>(size.width) * static_cast<double>(size.height) * static_cast<double>(fps);
}

// Without white space or line breaks (any Unicode White_Space character) at either end.
std::string_view trimmedWhiteSpace(std::string_view text) {
  // ICU walks UTF-8 with 32-bit offsets; a name far longer than that is trimmed within its ends.
  constexpr std::size_t kReach = std::numeric_limits<std::int32_t>::max();
  const auto head = static_cast<std::int32_t>(std::min(text.size(), kReach));
  std::int32_t front = 0;
  while (front < head) {
    std::int32_t next = front;
    UChar32 c;
    U8_NEXT(text.data(), next, head, c);
    if (c < 0 || !u_isUWhiteSpace(c)) break;
    front = next;
  }
  text.remove_prefix(static_cast<std::size_t>(front));
  const auto tailLength = static_cast<std::int32_t>(std::min(text.size(), kReach));
  const char* tail = text.data() + (text.size() - static_cast<std::size_t>(tailLength));
  std::int32_t back = tailLength;
  while (back > 0) {
    std::int32_t previous = back;
    UChar32 c;
    U8_PREV(tail, 0, previous, c);
    if (c < 0 || !u_isUWhiteSpace(c)) break;
    back = previous;
  }
  text.remove_suffix(static_cast<std::size_t>(tailLength - back));
  return text;
}

std::string_view codecSuffix(VideoCodecChoice codec) {
  switch (codec) {
    case VideoCodecChoice::h264:
      return "";
    case VideoCodecChoice::hevc:
      return " HEVC";
    case VideoCodecChoice::proRes422:
      return " ProRes";
  }
  return "";
}

std::int64_t count(double value) { return CheckedMath::clampToInt64(value, -kLargestCount, kLargestCount); }

}  // namespace

ExportSettings::ExportSettings(Size2 size, std::int64_t fps, VideoCodecChoice codec,
                               ExportContainer container, ContentFit fit,
                               std::optional<std::int64_t> bitrateOverride, bool includeWatermark,
                               std::optional<std::string> presetID, bool includesAudio)
    : size(size.evened()),
      fps(atLeastOneFrame(fps)),
      codec(codec),
      container(container),
      fit(fit),
      bitrateOverride(bitrateOverride),
      includeWatermark(includeWatermark),
      presetID(std::move(presetID)),
      includesAudio(includesAudio) {}

ExportSettings::ExportSettings(const ExportPreset& preset, bool includeWatermark)
    : ExportSettings(preset.size, preset.fps, preset.codec, preset.container, preset.fit, preset.maxBitrate,
                     includeWatermark, preset.id, true) {}

Size2 ExportSettings::clampedCustomSize(Size2 requested, Size2 source) {
  const double w = static_cast<double>(std::max(requested.width, kMinimumCustomSide));
  const double h = static_cast<double>(std::max(requested.height, kMinimumCustomSide));
  const double shortSide = static_cast<double>(std::min(source.width, source.height)) + kShortSideAllowance;
  const double longSide = static_cast<double>(std::max({source.width, source.height, kMinimumCustomSide}));
  const double s = std::min({longSide / std::max(w, h), shortSide / std::min(w, h), 1.0});
  return Size2{CheckedMath::roundToInt64(w * s), CheckedMath::roundToInt64(h * s)}.evened();
}

std::int64_t ExportSettings::bitrate() const {
  if (bitrateOverride) return *bitrateOverride;
  return std::max(count(pixelsPerSecond(size, fps) * bitsPerPixel(codec)), kMinimumBitrate);
}

std::int64_t ExportSettings::estimatedFileSize(double duration) const {
  if (container == ExportContainer::gif) {
    return count(duration * pixelsPerSecond(size, fps) * kGIFBytesPerPixel);
  }
  const double share = codec == VideoCodecChoice::proRes422 ? 1.0 : kScreenRateShare;
  double bytes = duration * (static_cast<double>(bitrate()) * kBytesPerBit) * share;
  if (includesAudio) bytes += kAudioBytesPerSecond * duration;
  return std::min(count(bytes), kLargestCount - kContainerOverhead) + kContainerOverhead;
}

std::string ExportSettings::suggestedFileName(std::string_view projectName) const {
  // The quality's own name is the file-name label ("1080p", "1440p", "4K").
  const std::optional<CanvasQuality> quality = CanvasQuality::matching(size);
  const std::string label = quality ? std::string(quality->name()) : fmt::format("{}p", size.height);
  const std::string_view trimmed = trimmedWhiteSpace(projectName);
  std::string name = fileNameFrom(trimmed);
  if (name.empty()) name = "Export";
  // The label and an extension of up to four letters always fit the file system's name length;
  // a long project name is cut between characters.
  const std::string suffix = fmt::format(" {}{}", label, codecSuffix(codec));
  constexpr std::size_t kExtensionRoom = 5;
  const std::size_t room =
      FileNameLength::kLargestName - std::min(FileNameLength::kLargestName, suffix.size() + kExtensionRoom);
  return FileNameLength::cut(name, room) + suffix;
}

ExportSettings ExportSettings::decode(const JSONReader& r) {
  ExportSettings s;
  s.size = r.value("size", s.size);
  s.fps = r.value("fps", s.fps);
  s.codec = r.value("codec", s.codec);
  s.container = r.value("container", s.container);
  s.fit = r.value("fit", s.fit);
  s.bitrateOverride = r.optional<std::int64_t>("bitrateOverride");
  s.includeWatermark = r.value("includeWatermark", s.includeWatermark);
  s.presetID = r.optional<std::string>("presetID");
  s.includesAudio = r.value("includesAudio", s.includesAudio);
  return s;
}

void ExportSettings::encode(JSONWriter& w) const {
  w.set("size", size);
  w.set("fps", fps);
  w.set("codec", codec);
  w.set("container", container);
  w.set("fit", fit);
  w.set("bitrateOverride", bitrateOverride);
  w.set("includeWatermark", includeWatermark);
  w.set("presetID", presetID);
  w.set("includesAudio", includesAudio);
}

}  // namespace vx

std::size_t std::hash<vx::ExportSettings>::operator()(const vx::ExportSettings& s) const noexcept {
  std::size_t h = std::hash<vx::Size2>{}(s.size);
  for (std::size_t part :
       {std::hash<std::int64_t>{}(s.fps), static_cast<std::size_t>(s.codec),
        static_cast<std::size_t>(s.container), static_cast<std::size_t>(s.fit),
        std::hash<std::optional<std::int64_t>>{}(s.bitrateOverride), std::hash<bool>{}(s.includeWatermark),
        std::hash<std::optional<std::string>>{}(s.presetID), std::hash<bool>{}(s.includesAudio)}) {
    h = h * 31 + part;
  }
  return h;
}
