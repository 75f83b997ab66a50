#include "mcp/Project/ProjectFieldLimits.h"

#include "core/Project/DemoProject.h"
#include "core/Project/ProjectPackage.h"

#include <fmt/format.h>

#include <cstddef>
#include <span>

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

// An asset is a file of the package's assets folder, named as such: a path is refused, where the
// reader of the package would drop it for a made-up name and the export leave that sound out.
Found assetName(const std::string& path, const std::string& name) {
  if (ProjectPackage::confinedAssetName(name) == name) return std::nullopt;
  return fmt::format("{} must be the name of a file in the project's assets folder, not a path.", path);
}

Found assetName(const std::string& path, const std::optional<std::string>& name) {
  return name ? assetName(path, *name) : std::nullopt;
}

Found overlay(const std::string& path, const Overlay& overlay) {
  return below(path + ".duration", overlay.duration, Overlay::kMinimumDuration, " s");
}

Found cue(const std::string& path, const CaptionCue& cue) {
  return notAbove(path + ".duration", cue.duration, 0, " s");
}

// Reading keeps a clip's stored numbers as they are; a clip without length or speed plays nothing
// and breaks the mix's arithmetic.
Found audioClip(const std::string& path, const AudioClip& clip) {
  if (Found f = assetName(path + ".asset", clip.asset)) return f;
  if (Found f = notAbove(path + ".duration", clip.duration, 0, " s")) return f;
  return notAbove(path + ".speed", clip.speed, 0, "");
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
    // The MP4 writer takes no ProRes: the export would start and then fail at its first frame.
    if (settings.codec == VideoCodecChoice::proRes422 && settings.container == ExportContainer::mp4) {
      return std::string("export.container must be mov for the codec proRes422; ProRes can go in a MOV only.");
    }
    return std::nullopt;
  }
  if (key == "overlays") return firstInList(key, std::span<const Overlay>(project.overlays), overlay);
  if (key == "captions") {
    return firstInList("captions.cues", std::span<const CaptionCue>(project.captions.cues.get()), cue);
  }
  if (key == "audioTracks")
    return firstInList(key, std::span<const AudioTrack>(project.audioTracks), audioTrack);
  if (key == "cameraAsset") return assetName("cameraAsset", project.cameraAsset);
  if (key == "camera") return assetName("camera.lutAsset", project.camera.lutAsset);
  if (key == "background") {
    const auto* image = std::get_if<BackgroundStyle::Image>(&project.background.value);
    return image ? assetName("background.image.assetName", image->assetName) : std::nullopt;
  }
  if (key == "voiceover" && project.voiceover) {
    return firstInList("voiceover.segments", std::span<const VoiceoverSegment>(project.voiceover->segments),
                       [](const std::string& path, const VoiceoverSegment& segment) {
                         return assetName(path + ".audioAsset", segment.audioAsset);
                       });
  }
  // A scan would leave the rest out; an agent hears of it instead.
  if (key == "redactionSettings") return project.redactionSettings.customOverflow(key);
  return std::nullopt;
}

}  // namespace vx::ProjectFieldLimits
