#include "appmodel/ProjectBuilder.h"

#include <algorithm>
#include <cmath>

#include "appmodel/NewRecordingDocument.h"
#include "appmodel/PackagePlacement.h"
#include "core/Director/SilenceDetection.h"
#include "core/Director/SmartDirector.h"
#include "core/Director/WorkMomentFinder.h"
#include "core/Project/AudioClip.h"
#include "core/Project/AudioTrack.h"
#include "core/Project/MicLevels.h"
#include "platform/media/MovieAsset.h"
#include "render/Analysis/WorkMomentAnalyzer.h"
#include "render/Audio/AudioAnalyzer.h"

namespace vx::ProjectBuilder {

namespace {

namespace fs = std::filesystem;

bool isFile(const std::optional<fs::path>& path) {
  std::error_code error;
  return path && fs::is_regular_file(*path, error);
}

struct Measures {
  std::function<std::optional<double>(const fs::path&)> duration;
  std::function<std::vector<float>(const fs::path&, double, double)> levels;
};

Measures measuresOf(const ProjectBuildRequest& request) {
  Measures measures{request.mediaDuration, request.audioLevels};
  if (!measures.duration) measures.duration = movieDuration;
  if (!measures.levels) {
    measures.levels = [](const fs::path& file, double duration, double bucket) {
      return AudioAnalyzer::levels(file, duration, bucket);
    };
  }
  return measures;
}

// The speech test of a new recording's microphone: levels at or above this count as speech.
constexpr float kSpeechThreshold = 0.018f;
constexpr double kPauseSeconds = 1.2;
constexpr double kPaddingSeconds = 0.25;

bool holdsSpeech(std::span<const float> levels) {
  SilenceDetector detector;
  detector.threshold = kSpeechThreshold;
  detector.minimumDuration = kPauseSeconds;
  detector.padding = kPaddingSeconds;
  detector.bucketSeconds = kLevelBucket;
  return detector.containsSpeech(levels, kMinimumSpeech);
}

// The devices of one recording start within moments of each other and stop together, so a file's
// offset from the picture can only leave the file lying over the picture, give or take this much.
// An offset read from a damaged working folder that says otherwise (-59.9 s on a 6 s file) would
// leave next to nothing of the file; the file is placed with the picture instead.
constexpr double kStartSpreadSeconds = 5;

double believedOffset(std::optional<double> offset, std::optional<double> fileDuration,
                      double videoDuration) {
  if (!offset || !std::isfinite(*offset)) return 0;
  const double o = *offset;
  if (o < -kStartSpreadSeconds || o >= videoDuration) return 0;
  if (fileDuration && std::isfinite(*fileDuration) && o + *fileDuration > videoDuration + kStartSpreadSeconds)
    return 0;
  return o;
}

std::expected<void, ProjectPackageError> addMicrophone(const ProjectPackage& package,
                                                       const CaptureResult& result, const Measures& measures,
                                                       DemoProject& project) {
  const fs::path& source = *result.microphoneURL;
  auto asset = package.importAsset(source, std::string(kMicrophoneAssetStem) + source.extension().string());
  if (!asset) return std::unexpected(asset.error());
  const fs::path file = package.assetURL(*asset);
  const std::optional<double> measured = measures.duration(file);
  const double duration = measured.value_or(result.duration);
  project.assetDurations[*asset] = duration;

  const double offset = believedOffset(result.microphoneOffset, measured, result.duration);
  AudioTrack track(UUID::random(), AudioRole::microphone,
                   {AudioClip::placed(*asset, duration, offset, result.duration)});
  project.upsertAudioTrack(std::move(track));

  // Measured before Auto Polish, which reads the levels.
  const std::vector<float> levels = measures.levels(file, duration, kLevelBucket);
  std::vector<float> aligned = MicLevels::aligned(levels, offset, kLevelBucket);
  const bool speech = holdsSpeech(aligned);
  project.metadata.micLevels = CowVector<float>(std::move(aligned));
  if (!speech) {
    for (AudioTrack& candidate : project.audioTracks) {
      if (candidate.role == AudioRole::microphone) {
        candidate.isMuted = true;
        break;
      }
    }
  }
  return {};
}

// The system audio is recorded into the screen movie itself, on the video's clock, where its sound
// track begins with its first sample (the sound server's stream may start after the first frame):
// its clip is placed there, as the microphone is by its own first sample.
void addSystemAudio(const ProjectPackage& package, const std::string& screenAsset,
                    const CaptureResult& result, DemoProject& project) {
  const auto info = loadMovieInfo(package.assetURL(screenAsset));
  if (!info || info->audioTracks == 0) return;
  const double start =
      std::isfinite(info->audioStart) ? std::clamp(info->audioStart, 0.0, result.duration) : 0;
  const double duration = info->audioDuration > 0 ? info->audioDuration : result.duration - start;
  AudioTrack track(UUID::random(), AudioRole::system,
                   {AudioClip::placed(screenAsset, duration, start, result.duration)});
  project.upsertAudioTrack(std::move(track));
}

std::expected<void, ProjectPackageError> addCamera(const ProjectPackage& package, const CaptureResult& result,
                                                   const Measures& measures, DemoProject& project) {
  auto asset = package.importAsset(*result.cameraURL, kCameraAsset);
  if (!asset) return std::unexpected(asset.error());
  project.cameraAsset = *asset;
  const std::optional<double> duration = measures.duration(package.assetURL(*asset));
  project.cameraOffset = believedOffset(result.cameraOffset, duration, result.duration);
  project.camera.isEnabled = true;
  if (duration) project.assetDurations[*asset] = *duration;
  return {};
}

}  // namespace

std::optional<double> movieDuration(const fs::path& file) {
  auto info = loadMovieInfo(file);
  if (!info || !(info->duration > 0)) return std::nullopt;
  return info->duration;
}

std::expected<BuiltProject, ProjectPackageError> build(const ProjectBuildRequest& request) {
  // Made exclusively: two builds in one second get two packages.
  auto folder = PackagePlacement::createNew(request.stagingFolder, request.name);
  if (!folder) {
    return std::unexpected(ProjectPackageError(ProjectPackageError::Kind::folderUnavailable,
                                               request.stagingFolder.filename().native(), folder.error()));
  }
  BuiltProject built{ProjectPackage{*folder}, {}, {}};
  const ProjectPackage& package = built.package;
  if (auto made = package.createDirectories(); !made) return std::unexpected(made.error());

  const CaptureResult& result = request.result;
  const Measures measures = measuresOf(request);
  auto screen = package.importAsset(result.videoURL, kScreenAsset);
  if (!screen) return std::unexpected(screen.error());

  const auto canvas = NewRecordingDocument::canvas(request.aspectLock, result.captureSize);
  built.project =
      NewRecordingDocument::make(result, request.mode, canvas, request.name, *screen, request.now);
  DemoProject& project = built.project;

  if (isFile(result.microphoneURL)) {
    if (auto added = addMicrophone(package, result, measures, project); !added)
      return std::unexpected(added.error());
  }
  if (isFile(result.cameraURL)) {
    if (auto added = addCamera(package, result, measures, project); !added)
      return std::unexpected(added.error());
  }
  addSystemAudio(package, *screen, result, project);

  // Where the desktop kept the clicks back, Auto Polish zooms on the moments of work the pictures
  // show; they are kept with the recording's events, marked as inferred.
  if (WorkMomentFinder::applies(project.metadata))
    project.metadata.clicks = WorkMomentAnalyzer::moments(package.assetURL(*screen), project.metadata);

  built.report = SmartDirector{DirectorSettings::defaults(), request.mode}.polish(project);
  if (request.cameraSetup) request.cameraSetup->apply(project);
  return built;
}

}  // namespace vx::ProjectBuilder
