#include "core/Project/CaptionTrack.h"

#include <utility>

#include "core/Metadata/Hashing.h"
#include "core/Util/Easing.h"
#include "core/Util/Graphemes.h"

namespace vx {

namespace {

bool isContinuationByte(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }
bool isASCII(std::string_view s) {
  for (char c : s)
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  return true;
}

// Whether the ASCII character at `i` is a character of its own, not part of a larger grapheme
// cluster (a line feed after a carriage return, a space followed by a combining mark). Whether a
// break falls before and after it depends on its neighbouring code points alone.
bool standsAlone(std::string_view text, std::size_t i) {
  std::size_t before = i;
  while (before > 0 && i - before < 4) {
    --before;
    if (!isContinuationByte(text[before])) break;
  }
  std::size_t after = i + 1;
  if (after < text.size()) {
    ++after;
    while (after < text.size() && after - i <= 4 && isContinuationByte(text[after])) ++after;
  }
  const std::string_view previous = text.substr(before, i - before);
  const std::string_view next = text.substr(i + 1, after - i - 1);
  if (isASCII(previous) && isASCII(next)) {
    // Among ASCII characters only a carriage return and a line feed join.
    return !(previous == "\r" && text[i] == '\n') && !(text[i] == '\r' && next == "\n");
  }
  const std::size_t parts = (previous.empty() ? 0 : 1) + 1 + (next.empty() ? 0 : 1);
  return Graphemes::count(text.substr(before, after - before)) == parts;
}

std::vector<std::string_view> scriptWords(std::string_view script) {
  std::vector<std::string_view> words;
  std::size_t wordStart = 0;
  for (std::size_t i = 0; i < script.size(); ++i) {
    if ((script[i] == ' ' || script[i] == '\n') && standsAlone(script, i)) {
      if (i > wordStart) words.push_back(script.substr(wordStart, i - wordStart));
      wordStart = i + 1;
    }
  }
  if (script.size() > wordStart) words.push_back(script.substr(wordStart));
  return words;
}

bool endsSentence(std::string_view word) {
  const char last = word.back();
  return (last == '.' || last == '!' || last == '?') && standsAlone(word, word.size() - 1);
}

std::string joined(const std::vector<std::string_view>& words) {
  std::string text;
  for (std::size_t i = 0; i < words.size(); ++i) {
    if (i > 0) text += ' ';
    text += words[i];
  }
  return text;
}

}  // namespace

const CaptionCue* CaptionTrack::cue(double at) const {
  // The earliest cue in the list wins an overlap, so the walk cannot skip ahead by start.
  for (const CaptionCue& c : cues) {
    if (c.start <= at && at < c.start + c.duration) return &c;
  }
  return nullptr;
}

std::string CaptionTrack::visibleText(const CaptionCue& cue, double at) const {
  if (reveal != CaptionReveal::word || cue.words.empty()) return cue.text;
  std::string text;
  bool any = false;
  for (const CaptionWord& word : cue.words) {
    if (!(word.start <= at)) continue;
    if (any) text += ' ';
    text += word.text;
    any = true;
  }
  // Before its first word starts a cue still shows that word.
  if (!any) return cue.words.front().text;
  return text;
}

double CaptionTrack::entrance(const CaptionCue& cue, double at) const {
  if (animation == CaptionAnimation::appear) return 1;
  return apply(Easing::easeOut, (at - cue.start) / kEntranceDuration);
}

std::vector<CaptionCue> CaptionTrack::cuesFromScript(std::string_view script, double start, double duration,
                                                     std::int64_t maxCharacters) {
  const std::vector<std::string_view> words = scriptWords(script);
  if (words.empty() || !(duration > 0)) return {};

  const std::int64_t half = maxCharacters / 2;
  std::vector<std::vector<std::string_view>> lines;
  std::vector<std::string_view> line;
  std::int64_t length = 0;
  for (std::string_view word : words) {
    const auto characters = static_cast<std::int64_t>(Graphemes::count(word));
    std::int64_t n = length + characters + (line.empty() ? 0 : 1);
    if (n > maxCharacters && !line.empty()) {
      lines.push_back(std::move(line));
      line = {word};
      n = characters;
    } else {
      line.push_back(word);
    }
    if (n > half && endsSentence(word)) {
      lines.push_back(std::move(line));
      line = {};
      n = 0;
    }
    length = n;
  }
  if (!line.empty()) lines.push_back(std::move(line));

  const auto wordCount = static_cast<double>(words.size());
  std::vector<CaptionCue> cues;
  cues.reserve(lines.size());
  double clock = start;
  for (const auto& lineWords : lines) {
    const auto k = static_cast<double>(lineWords.size());
    const double share = k / wordCount * duration;
    const double per = share / k;
    std::vector<CaptionWord> timed;
    timed.reserve(lineWords.size());
    double wordStart = clock;
    for (std::string_view word : lineWords) {
      const double wordEnd = wordStart + per;
      timed.push_back({std::string(word), wordStart, wordEnd});
      wordStart = wordEnd;
    }
    // The constructor raises a short share to the cue floor; the clock moves on by the share.
    cues.emplace_back(UUID::random(), clock, share, joined(lineWords), std::move(timed));
    clock += share;
  }
  return cues;
}

CaptionTrack CaptionTrack::decode(const JSONReader& r) {
  CaptionTrack t;
  t.isEnabled = r.value("isEnabled", t.isEnabled);
  t.style = r.value("style", t.style);
  t.cues = r.value("cues", std::move(t.cues));
  t.position = r.value("position", t.position);
  t.fontSize = r.value("fontSize", t.fontSize);
  t.color = r.value("color", t.color);
  t.highlightColor = r.value("highlightColor", t.highlightColor);
  // Only a plate written as null is removed; a file without the key keeps the default plate.
  if (r.hasKey("backgroundColor")) t.backgroundColor = r.optional<RGBAColor>("backgroundColor");
  t.reveal = r.value("reveal", t.reveal);
  t.animation = r.value("animation", t.animation);
  t.font = r.value("font", t.font);
  return t;
}

void CaptionTrack::encode(JSONWriter& w) const {
  w.set("isEnabled", isEnabled);
  w.set("style", style);
  w.set("cues", cues);
  w.set("position", position);
  w.set("fontSize", fontSize);
  w.set("color", color);
  w.set("highlightColor", highlightColor);
  if (backgroundColor) {
    w.set("backgroundColor", *backgroundColor);
  } else {
    w.field("backgroundColor").writeNull();
  }
  w.set("reveal", reveal);
  w.set("animation", animation);
  w.set("font", font);
}

}  // namespace vx

std::size_t std::hash<vx::CaptionTrack>::operator()(const vx::CaptionTrack& t) const noexcept {
  using namespace vx::Hashing;
  std::size_t seed = t.isEnabled;
  combine(seed, static_cast<std::size_t>(t.style));
  combine(seed, t.cues.size());
  for (const vx::CaptionCue& cue : t.cues) combine(seed, std::hash<vx::CaptionCue>{}(cue));
  combine(seed, std::hash<vx::UnitPoint2>{}(t.position));
  combine(seed, ofDouble(t.fontSize));
  combine(seed, std::hash<vx::RGBAColor>{}(t.color));
  combine(seed, std::hash<vx::RGBAColor>{}(t.highlightColor));
  combine(seed, t.backgroundColor.has_value());
  if (t.backgroundColor) combine(seed, std::hash<vx::RGBAColor>{}(*t.backgroundColor));
  combine(seed, static_cast<std::size_t>(t.reveal));
  combine(seed, static_cast<std::size_t>(t.animation));
  combine(seed, static_cast<std::size_t>(t.font));
  return seed;
}
