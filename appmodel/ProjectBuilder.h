#pragma once
// Turns what a recording produced into a new project package: the package made in the
// unsaved-projects folder, the media copied in, the document with its microphone, system-audio and
// camera tracks, the microphone's levels and speech test, the moments of work of a recording whose
// desktop kept its clicks back, the export settings and Auto Polish. Saving the document and opening
// it are the model's part.
//
// Copying and decoding media take long: a build runs on a worker thread, never the main thread.

#include <expected>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "capture/CaptureResult.h"
#include "core/Director/DirectorReport.h"
#include "core/Project/CameraSetup.h"
#include "core/Project/DemoMode.h"
#include "core/Project/DemoProject.h"
#include "core/Project/ProjectPackage.h"
#include "core/Project/ProjectPackageError.h"
#include "core/Util/AspectLock.h"
#include "core/Util/Date.h"

namespace vx {

struct ProjectBuildRequest {
  CaptureResult result;
  DemoMode mode = DemoMode::desktopApp;
  AspectLock aspectLock = AspectLock::free;
  // The recorder's camera bubble; applied only when the recording has a camera.
  std::optional<CameraSetup> cameraSetup;
  // The project's name; the package is named after it, numbered when the name is taken.
  std::string name;
  // The unsaved-projects folder, which must exist.
  std::filesystem::path stagingFolder;
  Date now{};
  // The playing time of a media file; empty: read from the file by FFmpeg.
  std::function<std::optional<double>(const std::filesystem::path&)> mediaDuration;
  // One loudness level per bucket of a file's audio; empty: the audio analyser's.
  std::function<std::vector<float>(const std::filesystem::path&, double duration, double bucketSeconds)>
      audioLevels;
};

struct BuiltProject {
  ProjectPackage package;
  DemoProject project;
  // Of the Auto Polish run.
  DirectorReport report;
};

namespace ProjectBuilder {

inline constexpr std::string_view kScreenAsset = "recording.mov";
inline constexpr std::string_view kCameraAsset = "camera.mov";
inline constexpr std::string_view kMicrophoneAssetStem = "microphone";
// Seconds per microphone level.
inline constexpr double kLevelBucket = 0.1;
// Seconds of speech that keep a microphone track on.
inline constexpr double kMinimumSpeech = 1.0;

// The new package and its document, not yet saved. Fails with the package's error of the step
// that failed (making the folder, an import); what was copied before the failure stays.
std::expected<BuiltProject, ProjectPackageError> build(const ProjectBuildRequest& request);

// The playing time of a movie or audio file as FFmpeg reads it; nothing when it cannot be read or
// is not above 0.
std::optional<double> movieDuration(const std::filesystem::path& file);

}  // namespace ProjectBuilder
}  // namespace vx
