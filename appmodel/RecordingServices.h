#pragma once
// What the recording, building, recovery and keep/discard/rename/share operations of the model
// call besides the capture engine, behind function objects so that tests can replace each one.
// Empty members take the system's own (see where each is used).

#include <filesystem>
#include <functional>
#include <optional>
#include <vector>

namespace vx {

class PackageArchiver;

struct RecordingServices {
  // The playing time of a media file in seconds; nothing when it cannot be read. Called off the
  // main thread.
  std::function<std::optional<double>(const std::filesystem::path&)> mediaDuration;
  // One loudness level per bucket of a file's audio. Called off the main thread.
  std::function<std::vector<float>(const std::filesystem::path& file, double duration, double bucketSeconds)>
      audioLevels;
  // Makes the zip archive when a project is shared; must outlive the model.
  const PackageArchiver* archiver = nullptr;
  // Shows a file selected in the desktop's file manager.
  std::function<void(const std::filesystem::path&)> revealInFiles;
};

}  // namespace vx
