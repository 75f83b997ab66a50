#include "app/Inspectors/AudioInspectorState.h"

#include <fmt/printf.h>
#include <cmath>

#include "app/Model/EditorPreview.h"
#include "appmodel/AppModel.h"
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

void setTrack(AppModel& model, AudioRole role, const std::function<void(AudioTrack&)>& change) {
  model.edit("Change Audio", [&](DemoProject& p) {
    for (AudioTrack& t : p.audioTracks) {
      if (t.role != role) continue;
      change(t);
      return;
    }
  });
}

void setDucking(AppModel& model, const std::function<void(DemoProject&)>& change) {
  model.edit("Ducking", [&](DemoProject& p) {
    if (p.voiceover) change(p);
  });
}

}  // namespace AudioEdits

}  // namespace vx
