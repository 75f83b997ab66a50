#include "app/Inspectors/TranscriptState.h"

#include <fmt/format.h>
#include <algorithm>

#include "app/Model/PlayheadTime.h"
#include "appmodel/OpenDocument.h"
#include "core/Project/TranscriptEditing.h"
#include "core/Util/Counted.h"

namespace vx::TranscriptState {

namespace {

bool endsSentence(const std::string& text) {
  if (text.empty()) return false;
  const char last = text.back();
  return last == '.' || last == '?' || last == '!';
}

std::optional<std::size_t> indexOf(std::span<const TimelineWord> words, const UUID& id) {
  for (std::size_t i = 0; i < words.size(); ++i)
    if (words[i].word.id == id) return i;
  return std::nullopt;
}

}  // namespace

std::vector<std::vector<std::size_t>> paragraphs(std::span<const TimelineWord> words) {
  std::vector<std::vector<std::size_t>> out;
  std::vector<std::size_t> current;
  for (std::size_t i = 0; i < words.size(); ++i) {
    if (!current.empty()) {
      const TimelineWord& last = words[current.back()];
      if (words[i].range.start - (last.range.start + last.range.duration) > kParagraphGap) {
        out.push_back(std::move(current));
        current.clear();
      }
    }
    current.push_back(i);
    if (current.size() >= kParagraphSentenceWords && endsSentence(words[i].word.text)) {
      out.push_back(std::move(current));
      current.clear();
    }
  }
  if (!current.empty()) out.push_back(std::move(current));
  return out;
}

void tap(WordSelection& state, std::size_t clicked, std::span<const TimelineWord> words,
         Modifiers modifiers) {
  if (clicked >= words.size()) return;
  const UUID& id = words[clicked].word.id;
  if (modifiers.shift && state.anchor) {
    if (const auto from = indexOf(words, *state.anchor)) {
      const std::size_t lo = std::min(*from, clicked);
      const std::size_t hi = std::max(*from, clicked);
      state.selected.clear();
      for (std::size_t i = lo; i <= hi; ++i) state.selected.insert(words[i].word.id);
      return;
    }
  }
  if (modifiers.command) {
    if (!state.selected.erase(id)) state.selected.insert(id);
  } else if (state.selected.size() == 1 && state.selected.contains(id)) {
    state.selected.clear();
  } else {
    state.selected = {id};
  }
  state.anchor = id;
}

void doubleTap(WordSelection& state, std::size_t clicked, std::span<const TimelineWord> words) {
  if (clicked >= words.size()) return;
  state.selected = {words[clicked].word.id};
  state.anchor = words[clicked].word.id;
  beginEdit(state, words);
}

void beginEdit(WordSelection& state, std::span<const TimelineWord> words) {
  std::string text;
  bool any = false;
  for (const TimelineWord& w : words) {
    if (!state.selected.contains(w.word.id)) continue;
    if (any) text += ' ';
    text += w.word.text;
    any = true;
  }
  if (any) state.editingText = std::move(text);
}

bool canSave(const std::optional<std::string>& editingText) {
  return editingText && editingText->find_first_not_of(" \t") != std::string::npos;
}

Header header(const WordSelection& state) {
  if (state.selected.empty()) return Header::help;
  return state.editingText ? Header::correctionEditor : Header::selectionBar;
}

std::string selectionText(std::size_t count) { return fmt::format("{} selected", count); }

ChipLook chipLook(const TranscriptWord& word, bool isSelected, bool isCurrent) {
  ChipLook look;
  const bool filler = word.isFiller();
  look.colour = filler                             ? ChipColour::warning
                : word.confidence < kLowConfidence ? ChipColour::tertiary
                                                   : ChipColour::text;
  look.italic = filler;
  look.fill = isSelected ? ChipFill::selected : isCurrent ? ChipFill::current : ChipFill::none;
  look.tooltip =
      filler ? "Filler word" : fmt::format("{:.0f}% confident", static_cast<double>(word.confidence) * 100);
  return look;
}

std::optional<std::size_t> currentWord(std::span<const TimelineWord> words, double time) {
  // The last word that starts at or before `time`; words are in transcript order, which is time order.
  const auto after = std::upper_bound(words.begin(), words.end(), time,
                                      [](double t, const TimelineWord& w) { return t < w.range.start; });
  if (after == words.begin()) return std::nullopt;
  const auto index = static_cast<std::size_t>(after - words.begin()) - 1;
  const TimeRange& r = words[index].range;
  if (r.start <= time && time < r.start + r.duration) return index;
  return std::nullopt;
}

std::optional<std::size_t> currentWordAtPlayhead(const DemoProject& project,
                                                 std::span<const TimelineWord> words, double playhead) {
  return currentWord(words, PlayheadTime::timelineTime(project, playhead));
}

double seekTarget(const DemoProject& project, const TimelineWord& word) {
  return PlayheadTime::playhead(project, word.range.start);
}

CleanupRow fillerRow(std::size_t fillers) {
  return {"mouth", "Remove filler words",
          fillers > 0 ? fmt::format("{} found — um, uh and the like", fillers) : "None found", fillers > 0};
}

CleanupRow pauseRow(std::span<const TimeRange> pauses) {
  double total = 0;
  for (const TimeRange& p : pauses) total += p.duration;
  return {"pause", "Tighten pauses",
          pauses.empty()
              ? "No long pauses"
              : fmt::format("{}, {:.1f}s in total",
                            counted(static_cast<std::int64_t>(pauses.size()), "pause", "pauses"), total),
          !pauses.empty()};
}

std::string progressText(double fraction) { return fmt::format("{:.0f}%", fraction * 100); }

void removeFillers(OpenDocument& document) {
  document.edit("Remove Filler Words", [](DemoProject& p) {
    const auto ranges = TranscriptEditing::fillerWordRanges(p);
    TranscriptEditing::removeRanges(p, ranges);
  });
}

void tightenPauses(OpenDocument& document) {
  document.edit("Tighten Pauses", [](DemoProject& p) {
    TranscriptEditing::tightenPauses(p, TranscriptEditing::kLongPause, TranscriptEditing::kPauseKept);
  });
}

void discardTranscript(OpenDocument& document) {
  document.edit("Discard Transcript", [](DemoProject& p) { p.transcript.reset(); });
}

std::vector<UUID> correctWords(OpenDocument& document, const std::unordered_set<UUID>& ids,
                               const std::string& text) {
  std::vector<UUID> fresh;
  document.edit("Correct Transcript",
                [&](DemoProject& p) { fresh = TranscriptEditing::replaceTranscriptText(p, ids, text); });
  return fresh;
}

void cutWords(OpenDocument& document, const std::unordered_set<UUID>& ids) {
  document.edit("Cut Words", [&](DemoProject& p) { TranscriptEditing::deleteWords(p, ids); });
}

}  // namespace vx::TranscriptState
