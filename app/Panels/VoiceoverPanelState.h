#pragma once
// Voiceover Studio's rules: the working plan it starts from, the voice options and their labels,
// the voice check and choice, the footer's status and Generate, the cost lines, the script lines'
// edits and layout, and "Auto Director".

#include <optional>
#include <string>
#include <vector>

#include "core/Project/DemoProject.h"
#include "core/Project/VoiceoverPlan.h"
#include "voice/Service/ElevenVoice.h"
#include "voice/SystemVoices/SystemVoices.h"
#include "voice/Voiceover/VoiceoverStudio.h"

namespace vx::VoiceoverPanelState {

inline constexpr std::string_view kTitle = "Voiceover Studio";
inline constexpr std::string_view kSubtitle = "Write a script, pick a voice, and we'll sync it to the video.";
inline constexpr std::string_view kSystemNote =
    "Made on this computer — works offline, costs nothing. More voices: install an espeak-ng voice package.";
inline constexpr std::string_view kKeyPrompt =
    "Computer voices work offline. For AI voices, add your own ElevenLabs key — it stays in this computer's "
    "keyring.";
inline constexpr std::string_view kSampleNeedsKey = "Add your ElevenLabs API key above to hear a sample.";
inline constexpr std::string_view kReplaceQuestion = "Replace your lines with a new script?";
// The listen button's symbol, and the one it shows while a service voice's sample loads.
inline constexpr std::string_view kListenSymbol = "play.circle";
inline constexpr std::string_view kPreviewingSymbol = "speaker.wave.2.fill";
inline constexpr double kSpeedMin = 0.7;
inline constexpr double kSpeedMax = 1.2;
inline constexpr double kLeadIn = 0.4;

struct VoiceOption {
  std::string value;
  std::string label;
  bool operator==(const VoiceOption&) const = default;
};

// A system voice's label: its name + " · computer" (+ " " + its tier where it has one).
std::string systemLabel(const SystemVoices::Voice& voice);
// System voices first; service voices (" · AI") only with a key that is not empty.
std::vector<VoiceOption> voiceOptions(const std::vector<SystemVoices::Voice>& system,
                                      const std::optional<std::string>& key,
                                      const std::vector<ElevenVoice>& service);

// The plan the sheet opens with: the project's, else the automatic plan, else an empty one, each on
// the default voice settings.
VoiceoverPlan initialPlan(const std::optional<DemoProject>& project);
// After loading: a plan voice that no option offers becomes the first option (with its label).
void checkVoice(VoiceoverPlan& plan, const std::vector<VoiceOption>& options);
// Choosing a voice: its id and label ("Voice" when no option has it), and every line re-spoken.
void chooseVoice(VoiceoverPlan& plan, const std::string& id, const std::vector<VoiceOption>& options);
void markAllDirty(VoiceoverPlan& plan);

struct Status {
  bool showsProgress = false;
  double fraction = 0;
  std::string text;
  bool operator==(const Status&) const = default;
};
Status footerStatus(const std::optional<VoiceoverStudio::Progress>& progress, const VoiceoverPlan& plan,
                    double videoDuration);
bool canGenerate(const VoiceoverPlan& plan, bool isGenerating);
std::string generateTitle(bool isGenerating);

struct Cost {
  std::string first;
  std::string second;
  bool operator==(const Cost&) const = default;
};
Cost cost(const VoiceoverPlan& plan);

std::string speedText(double speed);    // "1.00×"
std::string percentText(double value);  // "75%"

// --- Script lines ---

// Lays the plan out against the project's length (no limit without a project).
void relayout(VoiceoverPlan& plan, const std::optional<DemoProject>& project);
// A new empty line at the end.
void addLine(VoiceoverPlan& plan);
void deleteLine(VoiceoverPlan& plan, const UUID& id);
// A changed text marks the line for new audio; the same text changes nothing. True when changed.
bool setText(VoiceoverSegment& segment, const std::string& text);
// Whether "Auto Director" must ask first: some line holds typed text.
bool hasTypedLines(const VoiceoverPlan& plan);
// The script drafted from the recording, the voice kept; none without a project.
std::optional<VoiceoverPlan> autoDirectorPlan(const std::optional<DemoProject>& project,
                                              const std::string& productName, const VoiceSettings& voice);
// The recording's clicks, keystrokes and focused applications where they play on the edited
// timeline (those cut away dropped): the lines' anchors are timeline seconds.
RecordingMetadata narratedMetadata(const DemoProject& project);
// Anchors unanchored lines to the clicks, then lays out; nothing without a project.
void syncToActions(VoiceoverPlan& plan, const std::optional<DemoProject>& project);

struct LineHeader {
  std::string start;  // "0:04"
  bool showsGenerated = false;
  std::string length;  // "1.5s"
  double anchorMax = 0.1;
  double anchorValue = 0;
  bool showsClear = false;
  bool operator==(const LineHeader&) const = default;
};
LineHeader lineHeader(const VoiceoverSegment& segment, double videoDuration);

}  // namespace vx::VoiceoverPanelState
