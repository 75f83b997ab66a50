#include "app/Panels/CaptionsPanelState.h"

#include <fmt/format.h>

#include "app/Model/FiniteValue.h"
#include "appmodel/OpenDocument.h"
#include "core/Util/FileNameLength.h"

namespace vx::CaptionsPanelState {

namespace {

// One field of the captions track (the default track's while no project is open).
template <class T>
InspectorRows::Value<T> captionField(OpenDocument& document, T CaptionTrack::*field) {
  OpenDocument* m = &document;
  return {[m, field] {
            const auto& p = m->project.get();
            return p ? p->captions.*field : CaptionTrack{}.*field;
          },
          [m, field](const T& v) {
            if (!FiniteValue::holds(v)) return;
            changeTrack(*m, "Change Captions", [&](CaptionTrack& c) { c.*field = v; });
          }};
}

}  // namespace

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
  return FileNameLength::fitted(name, ".srt");
}

void rebuildFromNarration(OpenDocument& document) {
  document.edit("Rebuild Captions", [](DemoProject& p) {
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

void setBackground(OpenDocument& document, bool on) {
  document.edit("Caption Background", [on](DemoProject& p) {
    p.captions.backgroundColor =
        on ? std::optional<RGBAColor>(CaptionTrack::kDefaultPlateColor) : std::nullopt;
  });
}

void changeTrack(OpenDocument& document, const std::string& label,
                 const std::function<void(CaptionTrack&)>& change) {
  const auto& project = document.project.get();
  if (!project) return;
  CaptionTrack changed = project->captions;
  change(changed);
  if (changed == project->captions) return;
  document.edit(label, [&](DemoProject& d) { d.captions = changed; });
}

std::vector<InspectorRows::Row> fontRows(OpenDocument& document) {
  using namespace InspectorRows;
  return {
      Toggle{std::string(kShow), std::nullopt, captionField(document, &CaptionTrack::isEnabled)},
      menu("Style", enumOptions<CaptionStyle>(), captionField(document, &CaptionTrack::style)),
      menu("Font", enumOptions<CaptionFont>(), captionField(document, &CaptionTrack::font)),
      segments("", enumOptions<CaptionReveal>(), captionField(document, &CaptionTrack::reveal)),
  };
}

std::vector<InspectorRows::Row> motionRows(OpenDocument& document) {
  using namespace InspectorRows;
  OpenDocument* m = &document;
  const Value<double> position{[m] {
                                 const auto& p = m->project.get();
                                 return p ? p->captions.position.y : CaptionTrack{}.position.y;
                               },
                               [m](const double& y) {
                                 if (!std::isfinite(y)) return;
                                 changeTrack(*m, "Change Captions",
                                             [y](CaptionTrack& c) { c.position.y = y; });
                               }};
  return {
      menu("Animation", enumOptions<CaptionAnimation>(), captionField(document, &CaptionTrack::animation)),
      Slider{std::string(kSize), captionField(document, &CaptionTrack::fontSize), kSizeMin, kSizeMax,
             sizeText},
      Slider{"Position", position, kPositionMin, kPositionMax, positionText},
  };
}

InspectorRows::Row backgroundRow(OpenDocument& document) {
  OpenDocument* m = &document;
  return InspectorRows::Toggle{std::string(kBackground),
                               std::nullopt,
                               {[m] {
                                  const auto& p = m->project.get();
                                  return (p ? p->captions : CaptionTrack{}).backgroundColor.has_value();
                                },
                                [m](const bool& on) { setBackground(*m, on); }}};
}

}  // namespace vx::CaptionsPanelState
