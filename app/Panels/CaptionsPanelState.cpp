#include "app/Panels/CaptionsPanelState.h"

#include <fmt/format.h>

#include "appmodel/AppModel.h"

namespace vx::CaptionsPanelState {

View make(const std::optional<DemoProject>& project) {
  View v;
  if (project) v.track = project->captions;
  const bool hasCues = !v.track.cues.empty();
  v.showsTranscriptButton = project && project->transcript.has_value();
  v.transcriptButton = hasCues ? "Rebuild captions from transcript" : "Make captions from my voice";
  v.showsNarrationButton = project && project->voiceover && !project->voiceover->segments.empty();
  v.showEnabled = hasCues;
  v.showsHighlight = v.track.style == CaptionStyle::karaoke;
  v.background = v.track.backgroundColor.has_value();
  v.footer = hasCues ? fmt::format("{} caption lines", v.track.cues.size()) : "No caption lines yet";
  v.canExport = hasCues;
  return v;
}

std::string sizeText(double fontSize) { return fmt::format("{:.1f}%", fontSize * 100); }
std::string positionText(double y) { return fmt::format("{:.0f}%", y * 100); }

std::string proposedFileName(const std::optional<DemoProject>& project) {
  std::string name = project ? project->name : "Captions";
  for (char& c : name)
    if (c == '/' || c == '\0') c = '-';
  return name + ".srt";
}

void rebuildFromNarration(AppModel& model) {
  model.edit("Rebuild Captions", [](DemoProject& p) {
    if (!p.voiceover) return;
    std::vector<CaptionCue> cues;
    for (const VoiceoverSegment& s : p.voiceover->segments) {
      auto more = CaptionTrack::cuesFromScript(s.text, s.start, s.duration(), 42);
      cues.insert(cues.end(), more.begin(), more.end());
    }
    p.captions.cues = CowVector<CaptionCue>(std::move(cues));
    p.captions.isEnabled = true;
  });
}

void setBackground(AppModel& model, bool on) {
  model.edit("Caption Background", [on](DemoProject& p) {
    p.captions.backgroundColor =
        on ? std::optional<RGBAColor>(CaptionTrack::kDefaultPlateColor) : std::nullopt;
  });
}

void changeTrack(AppModel& model, const std::string& label,
                 const std::function<void(CaptionTrack&)>& change) {
  const auto& project = model.project.get();
  if (!project) return;
  CaptionTrack changed = project->captions;
  change(changed);
  if (changed == project->captions) return;
  model.edit(label, [&](DemoProject& d) { d.captions = changed; });
}

}  // namespace vx::CaptionsPanelState
