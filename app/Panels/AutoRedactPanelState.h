#pragma once
// What the auto-redaction panel shows and commits: the scan control and status line, the kinds it
// offers, the custom words as committed, and each found item's row: its time on the timeline (the
// same spans the timeline's privacy bars use) and where clicking it seeks.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/Privacy/RedactionStyle.h"
#include "core/Privacy/SensitiveKind.h"
#include "core/Util/UUID.h"

namespace vx {

class OpenDocument;
struct DemoProject;
struct RedactionTrack;

namespace AutoRedactPanelState {

inline constexpr const char* kScanNote =
    "Covers API keys, emails, tokens, passwords and card numbers for as long as they are on screen. Runs on "
    "this computer.";
inline constexpr const char* kOutOfDate =
    "Out of date — the footage or what to look for changed since the last scan.";
inline constexpr const char* kNothingFound = "Nothing found. Check the video yourself before sharing it.";

struct Status {
  enum class Kind { none, outOfDate, covered, noneCovered, nothingFound } kind = Kind::none;
  std::string text;
  bool operator==(const Status&) const = default;
};

// `scanning`: a scan runs (its progress is present).
Status status(const std::optional<DemoProject>& project, bool scanning);
// "42%": the progress in whole percent, truncated.
std::string percentText(double progress);
// "Find sensitive info" before the first scan, "Scan again" after.
std::string scanButtonTitle(const std::optional<DemoProject>& project);

struct KindSwitch {
  SensitiveKind kind;
  std::string label;
  std::optional<std::string> subtitle;
  bool operator==(const KindSwitch&) const = default;
};
// The eight switches, never `custom`.
std::vector<KindSwitch> kindSwitches();

// The field's text as committed: split at commas, spaces and tabs trimmed, empty pieces dropped.
std::vector<std::string> splitCustomWords(std::string_view text);
std::string joinCustomWords(const std::vector<std::string>& words);

struct Row {
  UUID id;
  SensitiveKind kind = SensitiveKind::custom;
  std::string symbol;
  std::string help;  // the kind's name
  std::string label;
  bool enabled = true;
  std::string time;  // the first timeline moment it shows, or "cut"
  // Presentation time a click seeks to; none for an item only in cut footage.
  std::optional<double> seekTo;
  bool operator==(const Row&) const = default;
};

Row row(const DemoProject& project, const RedactionTrack& track);
std::vector<Row> rows(const std::optional<DemoProject>& project);

struct Detail {
  UUID id;
  std::string title;
  std::string label;
  RedactionStyle style = RedactionStyle::mask;
  std::string span;  // "0:04 – 0:09 of the recording"
  bool operator==(const Detail&) const = default;
};
// The detail of the selected track; none unless the selection names a track of the project.
std::optional<Detail> detail(const std::optional<DemoProject>& project, const std::optional<UUID>& selected);

}  // namespace AutoRedactPanelState

namespace AutoRedactEdits {

void setKind(OpenDocument& document, SensitiveKind kind, bool on);
void commitCustomWords(OpenDocument& document, std::string_view text);
void setPrefersBlur(OpenDocument& document, bool on);
void setEnabled(OpenDocument& document, const UUID& id, bool on);
void setStyle(OpenDocument& document, const UUID& id, RedactionStyle style);
void remove(OpenDocument& document, const UUID& id);

}  // namespace AutoRedactEdits

}  // namespace vx
