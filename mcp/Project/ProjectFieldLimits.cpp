#include "mcp/Project/ProjectFieldLimits.h"

#include <fmt/format.h>

#include <cstddef>
#include <span>

#include "core/Project/RippleEditing.h"

namespace vx::ProjectFieldLimits {
namespace {

using Found = std::optional<std::string>;

Found sizeOutside(std::string_view path, Size2 size, std::int64_t lowest, std::int64_t highest) {
  for (auto [name, value] : {std::pair{"width", size.width}, std::pair{"height", size.height}}) {
    if (value < lowest || value > highest)
      return fmt::format("{}.{} must be {}–{}.", path, name, lowest, highest);
  }
  return std::nullopt;
}

Found below(const std::string& path, double value, double lowest, std::string_view unit) {
  if (value >= lowest) return std::nullopt;
  return fmt::format("{} must be at least {}{}.", path, lowest, unit);
}

Found notAbove(const std::string& path, double value, double lowest, std::string_view unit) {
  if (value > lowest) return std::nullopt;
  return fmt::format("{} must be more than {}{}.", path, lowest, unit);
}

// The first violation among the list's elements, each checked by `check` with its path.
template <class T, class Check>
Found firstInList(std::string_view key, std::span<const T> list, Check check) {
  for (std::size_t i = 0; i < list.size(); ++i) {
    if (Found found = check(fmt::format("{}.{}", key, i), list[i])) return found;
  }
  return std::nullopt;
}

Found titleCard(std::string_view key, const std::optional<TitleCard>& card) {
  if (!card) return std::nullopt;
  return below(fmt::format("{}.duration", key), card->duration, TitleCard::kMinimumDuration, " s");
}

Found zoom(const std::string& path, const ZoomEvent& zoom) {
  if (Found f = below(path + ".start", zoom.start, 0, " s")) return f;
  if (Found f = below(path + ".duration", zoom.duration, ZoomEvent::kMinimumDuration, " s")) return f;
  return below(path + ".scale", zoom.scale, ZoomEvent::kMinimumScale, "");
}

Found overlay(const std::string& path, const Overlay& overlay) {
  if (Found f = below(path + ".start", overlay.start, 0, " s")) return f;
  return below(path + ".duration", overlay.duration, Overlay::kMinimumDuration, " s");
}

Found cue(const std::string& path, const CaptionCue& cue) {
  if (Found f = below(path + ".start", cue.start, 0, " s")) return f;
  return notAbove(path + ".duration", cue.duration, 0, " s");
}

Found audioClip(const std::string& path, const AudioClip& clip) {
  if (Found f = below(path + ".start", clip.start, 0, " s")) return f;
  if (Found f = notAbove(path + ".duration", clip.duration, 0, " s")) return f;
  if (clip.speed < RippleEditing::kSlowestSpeed || clip.speed > RippleEditing::kFastestSpeed) {
    return fmt::format("{}.speed must be {}–{}.", path, RippleEditing::kSlowestSpeed,
                       RippleEditing::kFastestSpeed);
  }
  return std::nullopt;
}

Found audioTrack(const std::string& path, const AudioTrack& track) {
  return firstInList(path + ".clips", std::span<const AudioClip>(track.clips), audioClip);
}

}  // namespace

std::optional<std::string> violation(const DemoProject& project, std::string_view key) {
  if (key == "canvas") return sizeOutside(key, project.canvas, kSmallestPicture, kLargestPicture);
  if (key == "sourceSize") return sizeOutside(key, project.sourceSize, kSmallestSource, kLargestPicture);
  if (key == "export") {
    const ExportSettings& settings = project.export_;
    if (Found f = sizeOutside("export.size", settings.size, kSmallestPicture, kLargestPicture)) return f;
    if (settings.fps < kSlowestFrameRate || settings.fps > kFastestFrameRate) {
      return fmt::format("export.fps must be {}–{}.", kSlowestFrameRate, kFastestFrameRate);
    }
    if (settings.bitrateOverride && *settings.bitrateOverride <= 0) {
      return std::string("export.bitrateOverride must be more than 0.");
    }
    return std::nullopt;
  }
  if (key == "intro" || key == "outro") return titleCard(key, key == "intro" ? project.intro : project.outro);
  if (key == "zoomEvents") return firstInList(key, std::span<const ZoomEvent>(project.zoomEvents), zoom);
  if (key == "overlays") return firstInList(key, std::span<const Overlay>(project.overlays), overlay);
  if (key == "captions") {
    return firstInList("captions.cues", std::span<const CaptionCue>(project.captions.cues.get()), cue);
  }
  if (key == "audioTracks")
    return firstInList(key, std::span<const AudioTrack>(project.audioTracks), audioTrack);
  return std::nullopt;
}

}  // namespace vx::ProjectFieldLimits
