#include "core/Project/SubRip.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <iterator>
#include <string_view>
#include <vector>

#include "core/Util/CheckedMath.h"

namespace vx::SubRip {

namespace {

// The largest number of milliseconds written; about 285,000 years, far beyond any video, and
// small enough that an infinite time still prints as digits.
constexpr std::int64_t kLargestMilliseconds = std::int64_t{1} << 53;

constexpr std::string_view kBlanks = " \t\f\v";
// U+2060 WORD JOINER: invisible, no space, and no digit, sign or blank to a reader's scan.
constexpr std::string_view kWordJoiner = "\xE2\x81\xA0";

bool isBlank(std::string_view line) { return line.find_first_not_of(kBlanks) == std::string_view::npos; }

// Readers take a line that starts (after blanks) with a number as a cue number or, with an arrow,
// as a timing line that opens a new cue; such a line of text starts with a word joiner, which no
// number scan reads past. An arrow anywhere is broken by one too, for readers that look for it
// alone.
void appendLine(std::string& out, std::string_view line) {
  const std::size_t first = line.find_first_not_of(kBlanks);
  const char c = line[first];
  if ((c >= '0' && c <= '9') || c == '+' || c == '-') out += kWordJoiner;
  for (std::size_t at = 0;;) {
    const std::size_t arrow = line.find("-->", at);
    if (arrow == std::string_view::npos) {
      out += line.substr(at);
      return;
    }
    out += line.substr(at, arrow + 2 - at);
    out += kWordJoiner;
    at = arrow + 2;
  }
}

// The text with every line break (LF, CRLF or a lone CR, as readers take them) as one line feed,
// its blank lines dropped so that it cannot end the cue early, and no line that reads as a cue
// number or a timing line: agents set cue text, and it must not become cues of its own.
std::string cueText(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  std::size_t begin = 0;
  while (begin <= text.size()) {
    const std::size_t end = std::min(text.find_first_of("\r\n", begin), text.size());
    const std::string_view line = text.substr(begin, end - begin);
    if (!isBlank(line)) {
      if (!out.empty()) out += '\n';
      appendLine(out, line);
    }
    if (end == text.size()) break;
    begin = end + (text.compare(end, 2, "\r\n") == 0 ? 2 : 1);
  }
  return out;
}

}  // namespace

std::string timestamp(double seconds) {
  const double positive = seconds > 0 ? seconds : 0;
  const std::int64_t ms = CheckedMath::roundToInt64(positive * 1000, 0, kLargestMilliseconds);
  const std::int64_t hours = ms / 3'600'000;
  const std::int64_t minutes = ms / 60'000 - 60 * hours;
  const std::int64_t secs = ms / 1000 - 60 * (ms / 60'000);
  return fmt::format("{:02d}:{:02d}:{:02d},{:03d}", hours, minutes, secs, ms % 1000);
}

std::string document(std::span<const CaptionCue> cues, double offset) {
  std::vector<const CaptionCue*> sorted;
  sorted.reserve(cues.size());
  for (const CaptionCue& cue : cues) sorted.push_back(&cue);
  // Undefined starts sort last, so the comparison stays a strict weak order.
  std::stable_sort(sorted.begin(), sorted.end(), [](const CaptionCue* a, const CaptionCue* b) {
    return a->start < b->start || (!std::isnan(a->start) && std::isnan(b->start));
  });

  std::string text;
  std::size_t number = 0;
  for (const CaptionCue* cue : sorted) {
    const TimeRange range = cue->range();
    fmt::format_to(std::back_inserter(text), "{}\n{} --> {}\n{}\n\n", ++number,
                   timestamp(offset + range.start), timestamp(offset + range.end()), cueText(cue->text));
  }
  return text;
}

}  // namespace vx::SubRip
