#include "app/Editor/ExportFooterState.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

#include "app/Editor/ExportSheetState.h"
#include "core/Privacy/ProjectRedactions.h"
#include "core/Project/DemoProject.h"
#include "render/Export/ExportError.h"

namespace vx {

namespace {

double progressFraction(const ExportProgress& p) {
  double f =
      p.totalFrames < 1 ? 0 : static_cast<double>(p.framesWritten) / static_cast<double>(p.totalFrames);
  // A report past its total (or before its start) still draws a bar inside its frame.
  if (!(f >= 0)) f = 0;
  return std::min(f, 1.0);
}

int wholePercent(double fraction) { return static_cast<int>(std::floor(fraction * 100)); }

}  // namespace

ExportFooterState ExportFooterState::of(const ExportFooterInputs& in) {
  namespace T = ExportSheetTexts;
  ExportFooterState s;
  s.copyTitle = in.copied ? "Copied" : "Copy";
  s.exportTitle = in.isExporting ? "Exporting\u2026" : "Export";
  s.closeTitle = std::string(T::kCancel);
  s.exportEnabled = in.hasProject && !in.isExporting;
  s.choicesEnabled = !in.isExporting;
  const bool madeByThisChoice = in.exportedPresetID == in.chosenPresetID;
  if (in.isExporting) {
    s.closeTitle = "Close";
    s.stopVisible = in.canStop;
    if (in.progress) {
      s.status = Status::progress;
      s.fraction = progressFraction(*in.progress);
      s.progressText = fmt::format("{} \u2014 {}%", in.progress->stage, wholePercent(s.fraction));
    }
  } else if (in.progress) {
    // A report that outlived its export's end (the end is on its way) still shows where it was.
    s.status = Status::progress;
    s.fraction = progressFraction(*in.progress);
    s.progressText = fmt::format("{} \u2014 {}%", in.progress->stage, wholePercent(s.fraction));
  } else if (in.cancelled) {
    s.status = Status::cancelled;
    s.progressText = ExportError::cancelled().message();
  } else if (in.exportedURL && madeByThisChoice && !in.exportedFileExists) {
    s.status = Status::missing;
  } else if (in.exportedURL && madeByThisChoice) {
    s.status = Status::exported;
    s.exportedURL = in.exportedURL;
    s.closeTitle = "Done";
    s.exportTitle = "Export Again";
  }
  return s;
}

std::optional<ExportBadge> ExportBadge::of(bool isExporting, const std::optional<ExportProgress>& progress,
                                           const std::optional<std::string>& presetName) {
  if (!isExporting) return std::nullopt;
  ExportBadge b;
  const std::string name = presetName ? *presetName + " \u00b7 " : std::string();
  if (!progress) {
    b.text = "\u2026";
    b.tip = fmt::format("{}Exporting. Click to show the export.", name);
    return b;
  }
  b.fraction = progressFraction(*progress);
  b.text = fmt::format("{}%", wholePercent(b.fraction));
  b.tip = fmt::format("{}{} \u2014 {}%. Click to show the export.", name, progress->stage,
                      wholePercent(b.fraction));
  return b;
}

std::optional<SensitiveInfoNote> SensitiveInfoNote::of(const DemoProject* project,
                                                       std::optional<double> redactionProgress) {
  if (!project || ProjectRedactions::isRedactionScanCurrent(*project)) return std::nullopt;
  SensitiveInfoNote note;
  note.message = project->redactionScan ? "The scan for sensitive info is out of date."
                                        : "Not scanned for API keys, emails or other sensitive info.";
  note.scanProgress = redactionProgress;
  return note;
}

}  // namespace vx
