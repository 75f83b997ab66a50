#pragma once
// What the open project is exported as: the movie written with the export sheet's settings as a
// long job, with its progress and outcome, and the caption cues written as a SubRip file.

#include <expected>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "appmodel/JobContext.h"
#include "appmodel/ModelTask.h"
#include "appmodel/Observable.h"
#include "core/Project/ExportSettings.h"
#include "render/Export/ExportProgress.h"

namespace vx {

class ProjectExport {
 public:
  using Completion = std::function<void()>;
  // Moves the written file to where it belongs and gives its path there, or the sentence saying
  // why it could not; run on the job's thread once the file is written.
  using Placement =
      std::function<std::expected<std::filesystem::path, std::string>(const std::filesystem::path& written)>;
  // What a caller of its own (the agent) adds to an export: the written file taken to its place
  // before the export counts as done, and every report of progress as the exporter makes it, on
  // the exporter's threads.
  struct Extras {
    Placement place;
    std::function<void(const ExportProgress&)> reported;
  };

  explicit ProjectExport(JobContext context)
      : model_(context.model), threads_(context.threads), services_(context.services) {}

  Observable<std::optional<ExportProgress>, ObserveRule::always> exportProgress;
  Observable<std::optional<std::filesystem::path>> exportedURL;
  Observable<bool> isExporting{false};
  // The settings of the export under way, else of the one that wrote `exportedURL`.
  Observable<std::optional<ExportSettings>> exportSettings;
  Observable<TaskHandle> exportTask;
  // The last export was stopped with `cancelExport`; cleared when another starts.
  Observable<bool> exportCancelled{false};

  // Writes the open project with `settings` to `destination`; the project itself is not changed.
  // A second export while one runs is refused. `done` runs when the export has ended; with a
  // placement, `exportedURL` is where that put the file. Every export takes this road: the
  // editor's sheet and the agent's.
  void export_(const ExportSettings& settings, const std::filesystem::path& destination, Completion done = {},
               Extras extras = {});
  // Stops the export under way: its unfinished file is removed and nothing reaches `destination`.
  void cancelExport();
  // What the last export wrote, or that it was stopped, belongs to the project it was made from:
  // forgotten when another package opens. An export still running keeps its own until it ends.
  void forgetLastExport();

  // Writes the caption cues as a SubRip file at `destination`, atomically, shifted by the intro
  // card; a failure goes to `errorMessage`.
  void exportSubtitles(const std::filesystem::path& destination);

 private:
  AppModel& model_;
  JobThreads& threads_;
  const JobServices& services_;
};

}  // namespace vx
