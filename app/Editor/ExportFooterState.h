#pragma once
// What the export sheet's footer and its sensitive-information note show, drawn only from the
// model's published export and scan state, so a sheet opened again mid-export shows the same.

#include <filesystem>
#include <optional>
#include <string>

#include "render/Export/ExportProgress.h"

namespace vx {

struct DemoProject;

struct ExportFooterInputs {
  bool hasProject = false;
  bool isExporting = false;
  // The export under way can be stopped (one the sheet or the editor started, not an agent's).
  bool canStop = false;
  std::optional<ExportProgress> progress{};
  std::optional<std::filesystem::path> exportedURL{};
  // Whether a file is still at `exportedURL`: one deleted since is not offered as if it were there.
  bool exportedFileExists = true;
  // The preset of the export that wrote `exportedURL`, and the one the sheet shows now: the file
  // is offered only beside the choice that made it.
  std::optional<std::string> exportedPresetID{};
  std::string chosenPresetID{};
  // The last export was stopped.
  bool cancelled = false;
  bool copied = false;
};

struct ExportFooterState {
  // `missing`: the export finished, but its file has since gone; it is neither shown nor copied.
  // `cancelled`: the last export was stopped and wrote nothing.
  enum class Status { empty, progress, exported, missing, cancelled };
  Status status = Status::empty;
  double fraction = 0;       // 0…1
  std::string progressText;  // "Rendering — 42%"; the cancellation's sentence when stopped
  bool stopVisible = false;
  std::optional<std::filesystem::path> exportedURL{};
  std::string copyTitle;  // "Copy" or "Copied"
  // "Cancel" before an export, "Close" while one runs on without the sheet, "Done" after one.
  std::string closeTitle;
  std::string exportTitle;
  bool exportEnabled = false;
  // The presets and options are fixed while an export runs: the sheet shows what it writes.
  bool choicesEnabled = true;

  static ExportFooterState of(const ExportFooterInputs& in);
};

// The editor toolbar's item while an export runs: its share done and a tip; a click reopens the
// sheet.
struct ExportBadge {
  double fraction = 0;
  std::string text;  // "48%"
  std::string tip;   // "ProRes 422 · Rendering — 48%. Click to show the export."

  static std::optional<ExportBadge> of(bool isExporting, const std::optional<ExportProgress>& progress,
                                       const std::optional<std::string>& presetName);
};

// The note under the options: shown for an open project whose scan is missing or out of date.
struct SensitiveInfoNote {
  std::string message;
  // Instead of the "Scan now" button while a scan runs, beside its "Stop".
  std::optional<double> scanProgress;

  static std::optional<SensitiveInfoNote> of(const DemoProject* project, std::optional<double> redactionProgress);
};

}  // namespace vx
