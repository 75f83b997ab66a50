// Opening a project package as the open project, or what a package that does not open offers.
#include <algorithm>
#include <cmath>
#include <utility>

#include <fmt/format.h>

#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>

#include "appmodel/AppModel.h"
#include "appmodel/Messages.h"
#include "appmodel/OpenDocument.h"
#include "appmodel/PathContainment.h"
#include "appmodel/ProjectBuilder.h"
#include "appmodel/ProjectExport.h"
#include "appmodel/ProjectFiles.h"
#include "appmodel/ProjectReadAhead.h"
#include "appmodel/ProjectSaver.h"
#include "appmodel/RecordingRecovery.h"
#include "appmodel/RecordingRoad.h"
#include "capture/FolderRemoval.h"
#include "core/Util/FileDescriptor.h"
#include "core/Util/FreeName.h"
#include "platform/media/VideoTrackReader.h"

namespace vx {

namespace fs = std::filesystem;

namespace {

// The damaged document is kept as "project.damaged.json", or "project.damaged 2.json" and so on
// where that name is taken.
constexpr std::string_view kDamagedStem = "project.damaged";
constexpr std::string_view kDamagedExtension = ".json";
constexpr std::string_view kNoPreviousVersion = "The previous version of the project is gone.";
constexpr std::string_view kUnreadableRecording = "The recording in the project can't be read.";

// The remembered playhead within the timeline.
double placeWithin(double remembered, double duration) {
  if (!std::isfinite(remembered) || remembered < 0) return 0;
  return std::min(remembered, std::max(duration, 0.0));
}

bool isRegularFile(const fs::path& path) {
  struct stat info {};
  return ::lstat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

// Nothing at all has the name (a pipe or a folder there is no missing file).
bool isAbsent(const fs::path& path) {
  struct stat info {};
  return ::lstat(path.c_str(), &info) != 0 && errno == ENOENT;
}

// What a package that did not load offers instead, if anything. Read on the saver's thread.
std::optional<OpenOffer> offerFor(const ProjectPackage& package, const std::string& reason) {
  if (auto backup = package.loadBackup(); backup && *backup)
    return OpenOffer{OpenOffer::Kind::previousVersion, package.url, reason};
  if (isAbsent(package.projectFileURL()) && isAbsent(package.backupFileURL()) &&
      isRegularFile(package.assetURL(ProjectBuilder::kScreenAsset)))
    return OpenOffer{OpenOffer::Kind::recordingInPackage, package.url, reason};
  return std::nullopt;
}

// The capture result of the recording a package holds, as the builder left it there.
std::expected<CaptureResult, std::string> recordingIn(const ProjectPackage& package) {
  const fs::path movie = package.assetURL(ProjectBuilder::kScreenAsset);
  auto reader = VideoTrackReader::open(movie, VideoTrackReader::Use::stills);
  const auto duration = ProjectBuilder::movieDuration(movie);
  if (!reader || !duration) return std::unexpected(std::string(kUnreadableRecording));
  const VideoTrackInfo info = (*reader)->info();
  const Size2 size{info.width, info.height};
  std::optional<fs::path> microphone;
  for (const char* name : {"microphone.m4a", "microphone.mov"}) {
    if (!microphone && isRegularFile(package.assetURL(name))) microphone = package.assetURL(name);
  }
  std::optional<fs::path> camera;
  if (isRegularFile(package.assetURL(ProjectBuilder::kCameraAsset)))
    camera = package.assetURL(ProjectBuilder::kCameraAsset);
  const int fps = std::clamp(static_cast<int>(std::lround(info.nominalFrameRate)), 1, 240);
  return CaptureResult(movie, microphone, camera,
                       RecordingMetadata(*duration, size, RecordingRecovery::kAssumedScaleFactor), size,
                       *duration, fps);
}

}  // namespace

void ProjectFiles::acceptOpenOffer(const OpenOffer& given, Completion done) {
  // `given` may be the very offer that is cleared here.
  const OpenOffer offer = given;
  openOffer.set(std::nullopt);
  const ProjectPackage package{offer.url};
  if (offer.kind == OpenOffer::Kind::previousVersion) {
    saver().async([this, package, toMain = model_.mainHandoff(), done] {
      // The damaged file is kept aside rather than becoming the backup of the next save.
      std::optional<std::string> failure;
      auto backup = package.loadBackup();
      if (!backup || !*backup) {
        failure = backup ? std::string(kNoPreviousVersion) : backup.error().message();
      } else if (auto aside = FreeName::moveAside(package.projectFileURL(), kDamagedStem, kDamagedExtension);
                 !aside && aside.error() != std::errc::no_such_file_or_directory) {
        // Saved over, the damaged file would become the backup in place of the version it opens.
        failure =
            ProjectPackageError(ProjectPackageError::Kind::writeFailed,
                                fmt::format("{} could not be set aside", ProjectPackage::projectFileName),
                                aside.error())
                .message();
      } else if (auto saved = package.save(**backup); !saved) {
        failure = saved.error().message();
      }
      toMain([this, package, failure, done] {
        if (failure) {
          model_.messages().errorMessage.set(*failure);
          if (done) done();
          return;
        }
        openProject(package.url, done);
      });
    });
    return;
  }
  model_.recordingRoad().workQueue().async([this, package, toMain = model_.mainHandoff(), done] {
    auto result = recordingIn(package);
    toMain([this, package, result = std::move(result), done] {
      if (!result) {
        model_.messages().errorMessage.set(result.error());
        if (done) done();
        return;
      }
      model_.recordingRoad().buildProject(
          *result, model_.recordingRoad().recordConfig->mode,
          [this, package, done](std::expected<void, ProjectPackageError> built) {
            if (!built) {
              model_.messages().errorMessage.set(built.error().message());
              if (done) done();
              return;
            }
            // The package without a document held only copies of what the new one holds now.
            const fs::path staging = model_.stagingFolder();
            if (!staging.empty() && package.url.parent_path() == staging &&
                !isRegularFile(package.projectFileURL()) && !isRegularFile(package.backupFileURL())) {
              const FileDescriptor parent(::open(staging.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
              if (parent.valid())
                (void)FolderRemoval::removeFolder(parent.get(), package.url.filename().string());
            }
            model_.route.set(Route::editor);
            if (const Callback& opened = model_.onProjectOpened.get()) opened();
            if (done) done();
          });
    });
  });
}

void ProjectFiles::openProject(const fs::path& url, Completion done) {
  flushPendingSave([this, url, ahead = std::exchange(launchRead_, nullptr), done = std::move(done)] {
    // Read in turn with the saver's writes, since reading may write the document back.
    // The worker touches the saver, which outlives the model, and never the model itself: the
    // model may be gone by the time the read runs.
    ProjectSaver& saver = this->saver();
    saver.async([this, &saver, toMain = model_.mainHandoff(), url, ahead, done] {
      const ProjectPackage opened{url};
      std::optional<DemoProject> readAhead = ahead ? ahead->take(url, saver.workspace()) : std::nullopt;
      // What the read ahead leaves to the open (a document to write back, or one that does not
      // read) is loaded here as any other open loads it.
      if (readAhead) (void)opened.removeSaveLeftovers();
      std::expected<DemoProject, ProjectPackageError> loaded =
          readAhead ? std::move(*readAhead) : opened.load(saver.workspace());
      const EditorState place = opened.loadEditorState().value_or(EditorState{});
      const std::optional<OpenOffer> offer =
          loaded ? std::nullopt : offerFor(opened, loaded.error().message());
      toMain([this, opened, loaded = std::move(loaded), place, offer, done]() mutable {
        if (!loaded) {
          if (offer) {
            openOffer.set(offer);
          } else {
            model_.messages().errorMessage.set(loaded.error().message());
          }
          if (done) done();
          return;
        }
        projectOpens.set(*projectOpens + 1);
        if (!model_.document().package.get() || model_.document().package.get()->url != opened.url)
          model_.exporting().forgetLastExport();
        const double playhead = placeWithin(place.playhead, loaded->duration());
        const bool unsaved =
            !model_.stagingFolder().empty() && PathContainment::isInside(opened.url, model_.stagingFolder());
        model_.document().replace(
            {.package = opened, .project = std::move(*loaded), .playhead = playhead, .isUnsaved = unsaved});
        model_.route.set(Route::editor);
        if (const Callback& opened = model_.onProjectOpened.get()) opened();
        if (done) done();
      });
    });
  });
}

}  // namespace vx
