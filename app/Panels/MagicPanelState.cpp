#include "app/Panels/MagicPanelState.h"
#include "core/Util/Counted.h"

#include <fmt/format.h>

#include "appmodel/OpenDocument.h"
#include "core/Project/RippleEditing.h"

namespace vx::MagicPanelState {

const std::vector<Switch>& switches() {
  static const std::vector<Switch> all = {
      {"Smart zoom", std::nullopt, &DirectorSettings::smartZoom},
      {"Zoom follows the cursor", "One smooth zoom that tracks your pointer through each burst of work",
       &DirectorSettings::zoomFollowsCursor},
      {"Smooth cursor", std::nullopt, &DirectorSettings::cursorSmoothing},
      {"Click highlights", std::nullopt, &DirectorSettings::clickHighlights},
      {"Motion blur", std::nullopt, &DirectorSettings::motionBlur},
      {"Enhance audio", std::nullopt, &DirectorSettings::audioEnhancement},
      {"Find silence", std::nullopt, &DirectorSettings::removeSilence},
      {"Canvas", std::nullopt, &DirectorSettings::background},
      {"Camera", std::nullopt, &DirectorSettings::cameraPositioning},
      {"Keystrokes", std::nullopt, &DirectorSettings::keystrokeOverlays},
  };
  return all;
}

bool switchEnabled(const Switch& s, const DirectorSettings& settings) {
  return s.field != &DirectorSettings::zoomFollowsCursor || settings.smartZoom;
}

std::vector<HealthRow> healthRows(const CaptureHealth& health) {
  std::vector<HealthRow> rows;
  rows.push_back({health.summary(), Tone::secondary, health.isClean()});
  if (health.repeatedFrames >= 1)
    rows.push_back(
        {counted(health.repeatedFrames, "frame", "frames") + " held a still screen.", Tone::tertiary, {}});
  if (health.keyboardCaptured == false) rows.push_back({std::string(kKeystrokesMissing), Tone::warning, {}});
  // A device that stopped part-way is named by the summary with its time; it did record something.
  const bool mic = health.microphoneLost.value_or(false) && !health.microphoneLostAt;
  const bool camera = health.cameraLost.value_or(false) && !health.cameraLostAt;
  if (mic || camera) {
    const std::string device = mic ? (camera ? "microphone and camera" : "microphone") : "camera";
    rows.push_back({"The " + device + (mic && camera ? " were" : " was") + " on but recorded nothing.",
                    Tone::warning,
                    {}});
  }
  if (health.memoryPressureEvents >= 1)
    rows.push_back(
        {counted(health.memoryPressureEvents, "memory pressure warning", "memory pressure warnings") +
             " while recording.",
         Tone::tertiary,
         {}});
  return rows;
}

std::string silenceText(const std::vector<SilenceSpan>& silences) {
  double total = 0;
  for (const SilenceSpan& s : silences) total += s.duration;
  return fmt::format("{:.1f}s across {}", total,
                     counted(static_cast<std::int64_t>(silences.size()), "gap", "gaps"));
}

View make(const std::optional<DemoProject>& project, const std::optional<DirectorReport>& report) {
  View v;
  if (report) {
    v.showsLastRun = true;
    v.lastRun = report->summaryLines();
  }
  if (project && project->metadata.health.framesWritten > 0) {
    v.showsHealth = true;
    v.health = healthRows(project->metadata.health);
  }
  if (project && !project->silences.empty()) {
    v.showsSilence = true;
    v.silenceText = silenceText(project->silences);
  }
  return v;
}

void removeSilence(OpenDocument& document) {
  document.edit("Remove Silence", [](DemoProject& p) { RippleEditing::removeAllSilence(p); });
}

}  // namespace vx::MagicPanelState
