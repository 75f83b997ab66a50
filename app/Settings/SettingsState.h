#pragma once
// The settings window's view state: its tabs and texts, the rules a speech-service key must meet
// before it is stored, and the line that reports how a saved key fared with the service.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "appmodel/VoiceListing.h"

namespace vx::SettingsState {

struct Tab {
  std::string_view title;
  std::string_view symbol;
};
inline constexpr Tab kTabs[] = {{"General", "gear"}, {"Voiceover", "waveform"}, {"MCP", "sparkles"}};

inline constexpr std::string_view kRecordingsTitle = "Recordings";
inline constexpr std::string_view kProjectsPrefix = "Projects are saved to ";
inline constexpr std::string_view kOpenFolder = "Open folder";
inline constexpr std::string_view kVoiceTitle = "ElevenLabs";
inline constexpr std::string_view kKeyStored = "A key is stored in your keyring.";
inline constexpr std::string_view kNoKey = "Add your key to enable AI voiceover.";
inline constexpr std::string_view kPlaceholder = "xi-api-key";
inline constexpr std::string_view kSave = "Save";
inline constexpr std::string_view kRemove = "Remove";
inline constexpr std::string_view kKeyRejected = "That ElevenLabs API key was rejected.";
inline constexpr std::string_view kControlCharacters = "An API key can't contain control characters.";

// Keys shorter than this (in characters as people see them) are not offered for saving.
inline constexpr std::size_t kMinimumKeyLength = 10;

// The caption over the key field: whether a key is stored.
std::string_view keyCaption(const std::optional<std::string>& storedKey);

struct KeyDraft {
  // The field's text without surrounding white space: what is stored.
  std::string key;
  bool canSave = false;
  // Why the text cannot be a key, shown under the buttons; nothing for a key that is only short.
  std::optional<std::string> problem;

  bool operator==(const KeyDraft&) const = default;
};

KeyDraft checkDraft(std::string_view text);

enum class Tone { success, warning };

struct ValidationLine {
  std::string text;
  Tone tone = Tone::success;

  bool operator==(const ValidationLine&) const = default;
};

// After a save: "Saved — 5 voices available.", or the refusal of the key in the warning tone.
ValidationLine validationLine(VoiceListing ending, std::size_t voiceCount);

}  // namespace vx::SettingsState
