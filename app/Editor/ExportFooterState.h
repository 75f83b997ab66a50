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
  std::optional<ExportProgress> progress{};
  std::optional<std::filesystem::path> exportedURL{};
  // Whether a file is still at `exportedURL`: one deleted since is not offered as if it were there.
  bool exportedFileExists = true;
  bool copied = false;
};

struct ExportFooterState {
  // `missing`: the export finished, but its file has since gone; it is neither shown nor copied.
  enum class Status { empty, progress, exported, missing };
  Status status = Status::empty;
  double fraction = 0;       // 0…1
  std::string progressText;  // "Rendering — 42%"
  std::optional<std::filesystem::path> exportedURL{};
  std::string copyTitle;  // "Copy" or "Copied"
  std::string exportTitle;
  bool exportEnabled = false;

  static ExportFooterState of(const ExportFooterInputs& in);
};

// The note under the options: shown for an open project whose scan is missing or out of date.
struct SensitiveInfoNote {
  std::string message;
  // Instead of the "Scan now" button while a scan runs.
  std::optional<double> scanProgress;

  static std::optional<SensitiveInfoNote> of(const DemoProject* project, std::optional<double> redactionProgress);
};

}  // namespace vx
