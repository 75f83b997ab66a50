#pragma once
// The transcript inspector's rules: paragraphs of the placed words, what a click does to the word
// selection, the words panel's header, the chips' looks, the clean-up rows and the time axis (word
// ranges are timeline times; the playhead is presentation time, intro included).

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <unordered_set>
#include <vector>

#include "core/Project/DemoProject.h"
#include "core/Project/TimelineWord.h"
#include "core/Util/UUID.h"

namespace vx {
class OpenDocument;
}

namespace vx::TranscriptState {

inline constexpr double kParagraphGap = 1.2;
inline constexpr std::size_t kParagraphSentenceWords = 12;
inline constexpr double kLowConfidence = 0.4;

inline constexpr std::string_view kStartText =
    "Turn what you said into text, then edit the video by editing the words. Transcription runs on this "
    "computer — your audio never leaves it.";
inline constexpr std::string_view kNoMicrophone = "This recording has no microphone audio.";
inline constexpr std::string_view kHelpText =
    "Click a word to jump there. Double-click to correct it. Select words to fix their text, or press Delete "
    "to cut them from the video.";
inline constexpr std::string_view kCorrectionNote =
    "Fixes the transcript and captions — the video isn't cut.";
inline constexpr std::string_view kEditTextHelp = "Correct what the transcript says — doesn't cut the video";
inline constexpr std::string_view kDiscardHelp = "Discard this transcript and transcribe again";

// The indexes of `words` split into paragraphs: a gap above 1.2 s breaks, and so does a sentence end
// once a paragraph holds 12 words.
std::vector<std::vector<std::size_t>> paragraphs(std::span<const TimelineWord> words);

struct Modifiers {
  bool shift = false;
  bool command = false;  // Ctrl here
};

struct WordSelection {
  std::unordered_set<UUID> selected;
  std::optional<UUID> anchor;
  std::optional<std::string> editingText;
  bool operator==(const WordSelection&) const = default;
};

// A single click on `clicked` (an index into `words`). The caller moves the playhead to the word.
void tap(WordSelection& state, std::size_t clicked, std::span<const TimelineWord> words, Modifiers modifiers);
// A double click: just this word, anchored, its text in the correction editor.
void doubleTap(WordSelection& state, std::size_t clicked, std::span<const TimelineWord> words);
// Opens the correction editor with the selected words' texts joined by spaces; nothing selected,
// nothing happens.
void beginEdit(WordSelection& state, std::span<const TimelineWord> words);
// Save is offered for a text that is not blank (spaces and tabs).
bool canSave(const std::optional<std::string>& editingText);

enum class Header { help, selectionBar, correctionEditor };
Header header(const WordSelection& state);
// Backspace and Delete cut the selection only while the selection bar shows.
inline bool cutsOnDelete(const WordSelection& state) { return header(state) == Header::selectionBar; }
std::string selectionText(std::size_t count);  // "3 selected"

enum class ChipColour { text, tertiary, warning };
enum class ChipFill { none, current, selected };
struct ChipLook {
  ChipColour colour = ChipColour::text;
  bool italic = false;
  ChipFill fill = ChipFill::none;
  std::string tooltip;
  bool operator==(const ChipLook&) const = default;
};
ChipLook chipLook(const TranscriptWord& word, bool isSelected, bool isCurrent);

// The word whose timeline range holds `time` (start included, end excluded), found by binary
// search over words in time order; none when no word holds it.
std::optional<std::size_t> currentWord(std::span<const TimelineWord> words, double timelineTime);
// `currentWord` for a playhead value, through the intro.
std::optional<std::size_t> currentWordAtPlayhead(const DemoProject& project,
                                                 std::span<const TimelineWord> words, double playhead);
// Where a click on the word moves the playhead: its start plus the intro.
double seekTarget(const DemoProject& project, const TimelineWord& word);

struct CleanupRow {
  std::string icon;
  std::string title;
  std::string detail;
  bool enabled = false;
  bool operator==(const CleanupRow&) const = default;
};
CleanupRow fillerRow(std::size_t fillers);
CleanupRow pauseRow(std::span<const TimeRange> pauses);

std::string progressText(double fraction);  // "43%"

// The document edits of the transcript inspector, one undo step each.
void removeFillers(OpenDocument& document);
void tightenPauses(OpenDocument& document);
void discardTranscript(OpenDocument& document);
// Replaces the words `ids` by `text`; the new words' ids.
std::vector<UUID> correctWords(OpenDocument& document, const std::unordered_set<UUID>& ids,
                               const std::string& text);
// Cuts the words `ids` out of the video.
void cutWords(OpenDocument& document, const std::unordered_set<UUID>& ids);

}  // namespace vx::TranscriptState
