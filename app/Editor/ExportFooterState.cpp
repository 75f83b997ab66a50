#include "app/Editor/ExportFooterState.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

#include "core/Privacy/ProjectRedactions.h"
#include "core/Project/DemoProject.h"

namespace vx {

ExportFooterState ExportFooterState::of(const ExportFooterInputs& in) {
  ExportFooterState s;
  s.copyTitle = in.copied ? "Copied" : "Copy";
  s.exportTitle = in.isExporting ? "Exporting\u2026" : "Export";
  s.exportEnabled = in.hasProject && !in.isExporting;
  if (in.progress) {
    s.status = Status::progress;
    const ExportProgress& p = *in.progress;
    double f = p.totalFrames < 1 ? 0 : static_cast<double>(p.framesWritten) / static_cast<double>(p.totalFrames);
    // A report past its total (or before its start) still draws a bar inside its frame.
    if (!(f >= 0)) f = 0;
    s.fraction = std::min(f, 1.0);
    s.progressText = fmt::format("{} \u2014 {}%", p.stage, static_cast<int>(std::floor(s.fraction * 100)));
  } else if (in.exportedURL && !in.exportedFileExists) {
    s.status = Status::missing;
  } else if (in.exportedURL) {
    s.status = Status::exported;
    s.exportedURL = in.exportedURL;
  }
  return s;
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
