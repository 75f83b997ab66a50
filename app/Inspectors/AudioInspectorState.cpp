#include "app/Inspectors/AudioInspectorState.h"

#include <fmt/printf.h>
#include <cmath>

#include "app/Model/EditorPreview.h"
#include "appmodel/OpenDocument.h"
#include "core/Project/DemoProject.h"

namespace vx {

namespace AudioInspectorState {

namespace {
constexpr double kStrengths[] = {0.3, 0.5, 0.8};
}

View make(const std::optional<DemoProject>& project) {
  View v;
  if (project) {
    for (const AudioTrack& t : project->audioTracks) {
      const bool voice = t.role == AudioRole::microphone;
      v.rows.push_back({t.id, t.role, std::string(displayName(t.role)), t.isMuted, t.gain, gainText(t.gain),
                        voice, voice && t.noiseReduction, nearestStrength(t.noiseReductionStrength)});
    }
    if (project->voiceover) {
      v.showsDucking = true;
      v.ducks = project->voiceover->ducksOtherAudio;
      v.duckAmount = project->voiceover->duckAmount;
    }
  }
  v.showsEmpty = v.rows.empty();
  return v;
}

std::string gainText(double gain) { return fmt::sprintf("%.0f%%", gain * 100); }

double nearestStrength(double stored) {
  double best = kStrengths[0];
  for (double option : kStrengths)
    if (std::abs(option - stored) < std::abs(best - stored)) best = option;
  return best;
}

std::vector<LabeledOption<double>> strengthOptions() {
  return {{0.3, "Light"}, {0.5, "Medium"}, {0.8, "Strong"}};
}

std::string noiseReductionSubtitle(bool isolatorAvailable) {
  return std::string("Fans, keyboards and the hallway turned down, while your voice keeps its character. ") +
         (isolatorAvailable ? "WebRTC noise suppression, on this computer"
                            : "Spectral noise reduction, on this computer");
}

AudioTrack musicTrack(const std::string& asset, double length) {
  const double duration = std::isfinite(length) && length > 0 ? length : 0;
  AudioClip clip(UUID::random(), asset, 0, 0, duration, 1.0, 0.8, 1.2, 1.0);
  return AudioTrack(UUID::random(), AudioRole::music, {clip}, std::nullopt, false, false, 0.5, false, false,
                    AudioRole::voiceover, 0.7);
}

}  // namespace AudioInspectorState

namespace AudioEdits {

namespace {

// The track of `role` as the project has it now (the first of that role).
std::optional<AudioTrack> audioTrackNow(const OpenDocument& document, AudioRole role) {
  const auto& p = document.project.get();
  if (p)
    for (const AudioTrack& t : p->audioTracks)
      if (t.role == role) return t;
  return std::nullopt;
}

InspectorRows::Value<bool> trackSwitch(OpenDocument& document, AudioRole role, bool AudioTrack::*field) {
  OpenDocument* m = &document;
  return {[m, role, field] {
            const auto track = audioTrackNow(*m, role);
            return track ? (*track).*field : false;
          },
          [m, role, field](const bool& on) { setTrack(*m, role, [&](AudioTrack& t) { t.*field = on; }); }};
}

}  // namespace

void setTrack(OpenDocument& document, AudioRole role, const std::function<void(AudioTrack&)>& change) {
  document.edit("Change Audio", [&](DemoProject& p) {
    for (AudioTrack& t : p.audioTracks) {
      if (t.role != role) continue;
      change(t);
      return;
    }
  });
}

void setDucking(OpenDocument& document, const std::function<void(DemoProject&)>& change) {
  document.edit("Ducking", [&](DemoProject& p) {
    if (p.voiceover) change(p);
  });
}

std::vector<InspectorRows::Row> voiceRows(OpenDocument& document, AudioRole role, bool isolatorAvailable) {
  using namespace InspectorRows;
  namespace S = AudioInspectorState;
  return {
      Toggle{"Noise reduction", S::noiseReductionSubtitle(isolatorAvailable),
             trackSwitch(document, role, &AudioTrack::noiseReduction)},
      Toggle{"Clear voice", S::kClearVoiceSubtitle, trackSwitch(document, role, &AudioTrack::voiceClarity)},
      Toggle{"Normalize loudness", std::nullopt, trackSwitch(document, role, &AudioTrack::normalize)},
  };
}

InspectorRows::Value<double> strength(OpenDocument& document, AudioRole role) {
  OpenDocument* m = &document;
  return {[m, role] {
            const auto track = audioTrackNow(*m, role);
            return AudioInspectorState::nearestStrength(track ? track->noiseReductionStrength : 0.5);
          },
          [m, role](const double& v) {
            setTrack(*m, role, [v](AudioTrack& t) { t.noiseReductionStrength = v; });
          }};
}

InspectorRows::Row strengthRow(OpenDocument& document, AudioRole role) {
  return InspectorRows::segments("", AudioInspectorState::strengthOptions(), strength(document, role));
}

std::vector<InspectorRows::Row> duckingRows(OpenDocument& document) {
  using namespace InspectorRows;
  namespace S = AudioInspectorState;
  OpenDocument* m = &document;
  const Value<bool> ducks{
      [m] { return S::make(m->project.get()).ducks; },
      [m](const bool& on) { setDucking(*m, [on](DemoProject& p) { p.voiceover->ducksOtherAudio = on; }); }};
  const Value<double> amount{[m] { return S::make(m->project.get()).duckAmount; },
                             [m](const double& v) {
                               if (!std::isfinite(v)) return;
                               setDucking(*m, [v](DemoProject& p) { p.voiceover->duckAmount = v; });
                             }};
  return {
      Toggle{std::string(S::kDucks), std::nullopt, ducks},
      Slider{std::string(S::kDuckAmount), amount, 0, 1, S::gainText},
  };
}

}  // namespace AudioEdits

}  // namespace vx
