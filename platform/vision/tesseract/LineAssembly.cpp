#include "platform/vision/tesseract/LineAssembly.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>
#include <span>
#include <tuple>
#include <utility>
#include <vector>

#include "core/Privacy/UTF16Text.h"

namespace vx::tesseract_backend {

namespace {

// Monospaced text: this share of the steps between neighbouring characters lies within this
// fraction of the median step.
constexpr double kMonospacedShare = 0.8;
constexpr double kPitchTolerance = 0.2;
constexpr std::size_t kMinimumPitchSteps = 5;
// In proportional text a space is also wider than this many times the usual gap between letters.
constexpr double kLetterGapFactor = 2.5;
// A lost underscore: a stroke below the baseline across this share of the gap.
constexpr double kUnderscoreSpan = 0.6;
// … in a gap at least this many line heights wide.
constexpr double kUnderscoreWidth = 0.25;
// A character's box this many times taller than the line's usual one is not a character's.
constexpr double kTallGlyph = 1.8;
// Below this contrast (grey levels) a line has no ink to measure.
constexpr int kMinimumContrast = 40;
// The words of one line stand on its rows: a word whose characters' middle row lies this many
// usual character heights from that of the word before is text beside the line (a pane's line
// beside a page's, read as one line with it), a line of its own. Capitals beside small letters, or
// a word of descenders, lie less than a quarter of a character height apart.
constexpr double kOtherRows = 0.3;

// The dark pixels of one line of the picture.
class LineInk {
 public:
  LineInk(const GreyPicture& picture, const RectF& box, double baseline) : picture_(picture) {
    top_ = std::clamp(static_cast<int>(std::floor(box.y)), 0, picture.height);
    bottom_ = std::clamp(static_cast<int>(std::ceil(box.maxY())), top_, picture.height);
    left_ = std::clamp(static_cast<int>(std::floor(box.x)), 0, picture.width);
    right_ = std::clamp(static_cast<int>(std::ceil(box.maxX())), left_, picture.width);
    bodyBottom_ = std::clamp(static_cast<int>(std::floor(baseline)), top_, bottom_);
    int lo = 255, hi = 0;
    for (int y = top_; y < bottom_; ++y) {
      for (int x = left_; x < right_; ++x) {
        lo = std::min<int>(lo, picture.at(x, y));
        hi = std::max<int>(hi, picture.at(x, y));
      }
    }
    usable_ = hi - lo >= kMinimumContrast;
    threshold_ = (lo + hi) / 2;
  }

  bool usable() const { return usable_; }

  // Whether column x has ink in rows [from, to).
  bool inked(int x, int from, int to) const {
    if (x < 0 || x >= picture_.width) return false;
    for (int y = std::max(from, top_); y < std::min(to, bottom_); ++y) {
      if (picture_.at(x, y) < threshold_) return true;
    }
    return false;
  }
  bool bodyInk(int x) const { return inked(x, top_, bodyBottom_); }
  bool lowInk(int x) const { return inked(x, bodyBottom_, bottom_); }

  // The columns of `box` with ink above the baseline (any ink for a character that has none
  // there, like "_"); none without ink.
  std::optional<std::pair<int, int>> extent(const RectF& box) const {
    const int from = std::max(0, static_cast<int>(std::floor(box.x)));
    const int to = std::min(picture_.width, static_cast<int>(std::ceil(box.maxX())));
    for (bool body : {true, false}) {
      int first = -1, last = -1;
      for (int x = from; x < to; ++x) {
        if (body ? bodyInk(x) : inked(x, top_, bottom_)) {
          if (first < 0) first = x;
          last = x;
        }
      }
      if (first >= 0) return std::pair{first, last + 1};
    }
    return std::nullopt;
  }

  // Whether the columns [from, to) hold a stroke below the baseline and no ink above it.
  bool underscore(int from, int to) const {
    if (to - from < 2) return false;
    int low = 0;
    for (int x = from; x < to; ++x) {
      if (bodyInk(x)) return false;
      if (lowInk(x)) ++low;
    }
    return low >= kUnderscoreSpan * (to - from);
  }

 private:
  const GreyPicture& picture_;
  int top_ = 0, bottom_ = 0, left_ = 0, right_ = 0, bodyBottom_ = 0;
  int threshold_ = 0;
  bool usable_ = false;
};

double median(std::vector<double> values) {
  if (values.empty()) return 0;
  const auto middle = values.begin() + static_cast<std::ptrdiff_t>(values.size() / 2);
  std::nth_element(values.begin(), middle, values.end());
  return *middle;
}

double centre(const RectF& r) { return r.x + r.width / 2; }

struct Builder {
  std::vector<RecognizedLine> lines;
  RecognizedLine current;
  double top = 0, height = 0;

  void add(std::string_view text, double left, double right) {
    const std::size_t units = UTF16Text::fromUTF8(text).size();
    const double step = units > 0 ? std::max(0.0, right - left) / static_cast<double>(units) : 0;
    for (std::size_t i = 0; i < units; ++i)
      current.unitBoxes.push_back({left + step * static_cast<double>(i), top, step, height});
    current.text += text;
  }
  void finish() {
    if (current.text.find_first_not_of(' ') != std::string::npos && !current.unitBoxes.empty()) {
      const RectF& first = current.unitBoxes.front();
      const RectF& last = current.unitBoxes.back();
      current.box = {first.x, top, last.maxX() - first.x, height};
      lines.push_back(std::move(current));
    }
    current = {};
  }
};

// What fills a gap between two words: an underscore the recogniser lost, else spaces.
const char* filler(const LineInk& ink, double h, double left, double right) {
  const bool stroke =
      ink.usable() && right - left >= kUnderscoreWidth * h &&
      ink.underscore(static_cast<int>(std::lround(left)), static_cast<int>(std::lround(right)));
  return stroke ? "_" : " ";
}

// The monospaced pitch of a stretch of symbols: the median step between neighbours within words,
// when nearly every step keeps to it; none for proportional text.
std::optional<double> monospacedPitch(std::span<const ReadSymbol> symbols) {
  std::vector<double> steps;
  for (std::size_t i = 1; i < symbols.size(); ++i)
    if (!symbols[i].startsWord) steps.push_back(centre(symbols[i].box) - centre(symbols[i - 1].box));
  if (steps.size() < kMinimumPitchSteps) return std::nullopt;
  const double pitch = median(steps);
  const auto regular = std::count_if(
      steps.begin(), steps.end(), [&](double d) { return std::abs(d - pitch) <= kPitchTolerance * pitch; });
  if (pitch <= 0 || static_cast<double>(regular) < kMonospacedShare * static_cast<double>(steps.size()))
    return std::nullopt;
  return pitch;
}

// The grid of a monospaced stretch, from its ink: the period of the columns' ink (refined over
// ever more periods, since whole-pixel steps are too coarse over a long line) and the phase that
// puts the cell edges where there is least ink.
struct Grid {
  double pitch = 0;
  double origin = 0;  // left edge of a cell
};

Grid inkGrid(const LineInk& ink, double left, double right, double roughPitch) {
  const int from = static_cast<int>(std::floor(left));
  const int to = static_cast<int>(std::ceil(right));
  std::vector<double> profile(static_cast<std::size_t>(std::max(0, to - from)), 0);
  for (int x = from; x < to; ++x) profile[static_cast<std::size_t>(x - from)] = ink.bodyInk(x) ? 1 : 0;
  const auto correlation = [&](int lag) {
    double sum = 0;
    for (std::size_t x = 0; x + static_cast<std::size_t>(lag) < profile.size(); ++x)
      sum += profile[x] * profile[x + static_cast<std::size_t>(lag)];
    return sum /
           static_cast<double>(std::max<std::size_t>(1, profile.size() - static_cast<std::size_t>(lag)));
  };
  double pitch = roughPitch;
  for (int periods = 1; periods * pitch * 2 < static_cast<double>(profile.size()); periods *= 2) {
    const int centreLag = static_cast<int>(std::lround(periods * pitch));
    int best = centreLag;
    double bestScore = -1;
    for (int lag = std::max(1, centreLag - 2); lag <= centreLag + 2; ++lag) {
      const double score = correlation(lag);
      if (score > bestScore) bestScore = score, best = lag;
    }
    pitch = static_cast<double>(best) / periods;
  }
  double bestPhase = 0, leastInk = 1e300;
  for (double phase = 0; phase < pitch; phase += 0.25) {
    double sum = 0;
    for (double x = phase; x < static_cast<double>(profile.size()); x += pitch)
      sum += profile[static_cast<std::size_t>(x)];
    if (sum < leastInk) leastInk = sum, bestPhase = phase;
  }
  return {pitch, from + bestPhase};
}

// Monospaced text sits on a grid of cells. The recogniser places each character only roughly, so
// every word is put on the grid as a whole (the median of its characters' places), each of its
// characters in one cell, and the cells between two words are its spaces.
void assembleMonospaced(std::span<const ReadSymbol> symbols, double roughPitch, const LineInk& ink, double h,
                        Builder& out) {
  const Grid grid = inkGrid(ink, symbols.front().box.x, symbols.back().box.maxX(), roughPitch);
  const double pitch = grid.pitch;
  struct Word {
    std::size_t first = 0, count = 0;
    double start = 0;  // centre of the first character's cell, as its characters place it
  };
  std::vector<Word> words;
  for (std::size_t i = 0; i < symbols.size(); ++i) {
    if (words.empty() || symbols[i].startsWord) words.push_back({i, 0, 0});
    ++words.back().count;
  }
  for (Word& w : words) {
    std::vector<double> starts;
    for (std::size_t k = 0; k < w.count; ++k)
      starts.push_back(centre(symbols[w.first + k].box) - pitch * static_cast<double>(k));
    w.start = median(std::move(starts));
  }
  const double origin = grid.origin;
  long next = 0;  // the first cell after the previous word
  for (std::size_t n = 0; n < words.size(); ++n) {
    const Word& w = words[n];
    long cell = static_cast<long>(std::floor((w.start - origin) / pitch));
    if (n > 0) {
      cell = std::max(cell, next);
      const double left = origin + pitch * static_cast<double>(next);
      const double right = origin + pitch * static_cast<double>(cell);
      const char* fill = filler(ink, h, left, right);
      for (long c = next; c < cell; ++c)
        out.add(fill, origin + pitch * static_cast<double>(c), origin + pitch * static_cast<double>(c + 1));
    }
    for (std::size_t k = 0; k < w.count; ++k, ++cell)
      out.add(symbols[w.first + k].text, origin + pitch * static_cast<double>(cell),
              origin + pitch * static_cast<double>(cell + 1));
    next = cell;
  }
}

// Proportional text: a gap between two words is a space when it is clearly wider than the gaps
// between letters.
void assembleProportional(std::span<const ReadSymbol> symbols, const LineInk& ink, double h, Builder& out) {
  std::vector<double> letterGaps;
  for (std::size_t i = 1; i < symbols.size(); ++i)
    if (!symbols[i].startsWord)
      letterGaps.push_back(std::max(0.0, symbols[i].box.x - symbols[i - 1].box.maxX()));
  const double spaceGap = std::max(kSpaceGap * h, kLetterGapFactor * median(std::move(letterGaps)));
  for (std::size_t i = 0; i < symbols.size(); ++i) {
    const ReadSymbol& b = symbols[i];
    if (i > 0) {
      const double left = symbols[i - 1].box.maxX();
      const double right = std::max(left, b.box.x);
      const char* fill = filler(ink, h, left, right);
      if ((b.startsWord && right - left >= spaceGap) || *fill == '_') out.add(fill, left, right);
    }
    out.add(b.text, b.box.x, b.box.maxX());
  }
}

// The rows of a line's characters, from the highest top to the lowest bottom of their boxes,
// leaving out the boxes far taller than the usual one (a text field's frame or a rule read as a
// character): a line's box is its text, not what is drawn around it. The line's own box when no
// character has one.
std::pair<double, double> glyphRows(std::span<const ReadSymbol> symbols, const RectF& line) {
  std::vector<double> heights;
  for (const ReadSymbol& s : symbols)
    if (s.box.height > 0) heights.push_back(s.box.height);
  if (heights.empty()) return {line.y, line.height};
  const double usual = median(heights);
  double top = line.maxY(), bottom = line.y;
  for (const ReadSymbol& s : symbols) {
    if (s.box.height <= 0 || s.box.height > kTallGlyph * usual) continue;
    top = std::min(top, s.box.y);
    bottom = std::max(bottom, s.box.maxY());
  }
  if (bottom <= top) return {line.y, line.height};
  return {top, bottom - top};
}

// The middle row of the characters of the word that begins at `first`: halfway between their
// median top and median bottom; none for a word without boxes.
std::optional<double> wordMiddle(std::span<const ReadSymbol> symbols, std::size_t first) {
  std::vector<double> tops, bottoms;
  for (std::size_t i = first; i < symbols.size() && (i == first || !symbols[i].startsWord); ++i) {
    if (symbols[i].box.height <= 0) continue;
    tops.push_back(symbols[i].box.y);
    bottoms.push_back(symbols[i].box.maxY());
  }
  if (tops.empty()) return std::nullopt;
  return (median(std::move(tops)) + median(std::move(bottoms))) / 2;
}

// Whether the word at `next` stands on other rows than the word before it, which begins at
// `previous`.
bool onOtherRows(std::span<const ReadSymbol> symbols, std::size_t previous, std::size_t next, double usual) {
  const auto a = wordMiddle(symbols, previous);
  const auto b = wordMiddle(symbols, next);
  return a && b && usual > 0 && std::abs(*a - *b) > kOtherRows * usual;
}

}  // namespace

std::vector<RecognizedLine> assembleLine(const ReadLine& read, const GreyPicture& picture) {
  std::vector<ReadSymbol> symbols = read.symbols;
  if (symbols.empty()) return {};
  const double h = std::max(1.0, read.box.height);
  const LineInk ink(picture, read.box, read.baseline);

  // The recogniser stretches the last character of a word over what follows: it ends where the
  // next begins, and then at its own ink.
  for (std::size_t i = 0; i + 1 < symbols.size(); ++i) {
    RectF& a = symbols[i].box;
    const RectF& b = symbols[i + 1].box;
    if (b.x > a.x && a.maxX() > b.x) a.width = b.x - a.x;
  }
  if (ink.usable()) {
    for (ReadSymbol& s : symbols) {
      if (auto e = ink.extent(s.box)) {
        s.box.x = e->first;
        s.box.width = e->second - e->first;
      }
    }
  }

  std::vector<double> heights;
  for (const ReadSymbol& s : symbols)
    if (s.box.height > 0) heights.push_back(s.box.height);
  const double usual = median(std::move(heights));

  Builder out;
  std::size_t first = 0;
  std::size_t word = 0;  // where the word before the current one begins
  for (std::size_t i = 1; i <= symbols.size(); ++i) {
    if (i < symbols.size() && !symbols[i].startsWord) continue;
    const std::size_t previousWord = word;
    if (i < symbols.size()) word = i;
    if (i < symbols.size() && symbols[i].box.x - symbols[i - 1].box.maxX() <= kLineSplitGap * h &&
        !onOtherRows(symbols, previousWord, i, usual))
      continue;
    const std::span<const ReadSymbol> part(symbols.data() + first, i - first);
    std::tie(out.top, out.height) = glyphRows(part, read.box);
    if (auto pitch = ink.usable() ? monospacedPitch(part) : std::nullopt)
      assembleMonospaced(part, *pitch, ink, h, out);
    else
      assembleProportional(part, ink, h, out);
    out.finish();
    first = i;
  }
  return out.lines;
}

}  // namespace vx::tesseract_backend
