#pragma once
// What the captions panel shows and writes: the working track (the project's, else the default
// one), its buttons' texts and enabled states, value texts, and the proposed SubRip file name.

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/Model/InspectorRows.h"
#include "app/Model/LabeledOption.h"
#include "core/Project/CaptionTrack.h"
#include "core/Project/DemoProject.h"

namespace vx {

class OpenDocument;

namespace CaptionsPanelState {

inline constexpr std::string_view kRebuildFromNarration = "Rebuild from narration";
inline constexpr std::string_view kExport = "Export .srt…";
inline constexpr std::string_view kExportHelp = "Captions as a subtitle file that matches the edited video";
inline constexpr double kSizeMin = 0.02;
inline constexpr double kSizeMax = 0.08;
inline constexpr double kPositionMin = 0.08;
inline constexpr double kPositionMax = 0.95;

// The labels of the rows the panel reaches again.
inline constexpr std::string_view kShow = "Show captions";
inline constexpr std::string_view kSize = "Size";
inline constexpr std::string_view kBackground = "Background";

struct View {
  CaptionTrack track;
  bool showsTranscriptButton = false;
  std::string transcriptButton;  // "Make captions from my voice" / "Rebuild captions from transcript"
  bool showsNarrationButton = false;
  bool showEnabled = false;  // "Show captions" can be switched
  bool showsHighlight = false;
  bool background = false;
  std::string footer;  // "3 caption lines" / "No caption lines yet"
  bool canExport = false;
  bool operator==(const View&) const = default;
};

View make(const std::optional<DemoProject>& project);

std::string sizeText(double fontSize);  // "4.2%"
std::string positionText(double y);     // "88%"
// The save dialog's proposed name: the project's name (or "Captions") + ".srt", with "/" and NUL
// replaced so that no subfolder is proposed.
std::string proposedFileName(const std::optional<DemoProject>& project);

// One edit rebuilding the cues from the voiceover script and turning captions on; nothing without
// a plan.
void rebuildFromNarration(OpenDocument& document);
// One edit switching the dark backing on (black at 60 %) or off.
void setBackground(OpenDocument& document, bool on);
// One edit of the captions track under `label`; none when the change leaves the track as it was.
void changeTrack(OpenDocument& document, const std::string& label,
                 const std::function<void(CaptionTrack&)>& change);

// The panel's rows: "Show captions", Style, Font and the reveal choice; Animation, Size and
// Position; Background after the colour wells. Unchanged values make no edit.
std::vector<InspectorRows::Row> fontRows(OpenDocument& document);
std::vector<InspectorRows::Row> motionRows(OpenDocument& document);
InspectorRows::Row backgroundRow(OpenDocument& document);

}  // namespace CaptionsPanelState

}  // namespace vx
