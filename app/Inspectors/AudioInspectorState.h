#pragma once
// What the audio inspector shows and commits: one mixer row per track (the microphone's with its
// voice switches), the ducking panel, the noise-reduction strength snapped to its three options,
// and the background-music track an import makes.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/Model/InspectorRows.h"
#include "app/Model/LabeledOption.h"
#include "core/Project/AudioTrack.h"

namespace vx {

class OpenDocument;
class EditorPreview;
struct DemoProject;

namespace AudioInspectorState {

// A track's gain runs from silence to half again its level.
inline constexpr double kMaximumGain = 1.5;

// The labels of the rows the inspector reaches again.
inline constexpr std::string_view kDucks = "Duck under narration";
inline constexpr std::string_view kDuckAmount = "Amount";

struct Row {
  UUID id;
  AudioRole role = AudioRole::microphone;
  std::string title;
  bool muted = false;
  double gain = 1;
  std::string gainText;
  bool showsVoice = false;     // the microphone's three switches
  bool showsStrength = false;  // while noise reduction is on
  double strength = 0.5;       // the option shown
  bool operator==(const Row&) const = default;
};

struct View {
  bool showsEmpty = true;  // "No audio in this recording."
  std::vector<Row> rows;
  bool showsDucking = false;
  bool ducks = true;
  double duckAmount = 0.75;
  bool operator==(const View&) const = default;
};

View make(const std::optional<DemoProject>& project);

std::string gainText(double gain);  // "15%"
// The option nearest `stored`: 0.3, 0.5 or 0.8, the earlier on a tie.
double nearestStrength(double stored);
std::vector<LabeledOption<double>> strengthOptions();

// The noise-reduction subtitle, naming the engine that runs here.
std::string noiseReductionSubtitle(bool isolatorAvailable);
inline constexpr const char* kClearVoiceSubtitle = "Voice EQ and even loudness";
inline constexpr const char* kNoAudioText = "No audio in this recording.";

// The music track of an import: one clip of `length` seconds (0 when not a positive number).
AudioTrack musicTrack(const std::string& asset, double length);

}  // namespace AudioInspectorState

namespace AudioEdits {

// Changes the first track of `role`.
void setTrack(OpenDocument& document, AudioRole role, const std::function<void(AudioTrack&)>& change);
// The ducking under the voiceover; nothing without a voiceover plan.
void setDucking(OpenDocument& document, const std::function<void(DemoProject&)>& change);

// The microphone's switches of the track of `role`: noise reduction (its strength choice goes after
// it), clear voice and loudness.
std::vector<InspectorRows::Row> voiceRows(OpenDocument& document, AudioRole role, bool isolatorAvailable);
// The noise reduction's strength of the track of `role`, shown as the nearest of its options; the
// choice goes under the noise-reduction switch while it is on.
InspectorRows::Value<double> strength(OpenDocument& document, AudioRole role);
InspectorRows::Row strengthRow(OpenDocument& document, AudioRole role);
// The "Ducking" panel's switch and amount.
std::vector<InspectorRows::Row> duckingRows(OpenDocument& document);

}  // namespace AudioEdits

}  // namespace vx
