#include "render/Privacy/FrameTextRecognition.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "core/Privacy/RedactionRectMath.h"
#include "core/Privacy/SensitiveText.h"
#include "core/Privacy/UTF16Text.h"
#include "core/Util/Graphemes.h"

namespace vx::RedactionScanner {

namespace {

// Spaces and tabs, as the platform's whitespace set has them (line breaks are not in it).
bool isWhitespace(char16_t unit) {
  return unit == u' ' || unit == u'\t' || unit == 0x00A0 || unit == 0x1680 ||
         (unit >= 0x2000 && unit <= 0x200A) || unit == 0x202F || unit == 0x205F || unit == 0x3000;
}

// The word around `index`: from just after the nearest whitespace before it to just before the
// nearest after it; the unit at `index` always belongs to it.
UTF16Range wordAround(std::u16string_view text, std::size_t index) {
  std::size_t start = index;
  while (start > 0 && !isWhitespace(text[start - 1])) --start;
  std::size_t end = index + 1;
  while (end < text.size() && !isWhitespace(text[end])) ++end;
  return {start, end - start};
}

NormalizedRect normalized(const RectF& r, SizeF frame) {
  return {r.x / frame.width, r.y / frame.height, r.width / frame.width, r.height / frame.height};
}

std::u16string trimmedWhitespace(std::u16string_view text) {
  std::size_t from = 0, to = text.size();
  while (from < to && isWhitespace(text[from])) ++from;
  while (to > from && isWhitespace(text[to - 1])) --to;
  return std::u16string(text.substr(from, to - from));
}

// The hexadecimal digit a misread character stands for, or 0.
char digitLookAlike(char c) {
  switch (c) {
    case 'O':
    case 'o':
    case 'Q':
      return '0';
    case 'l':
    case 'I':
    case 'i':
    case '|':
      return '1';
    case 'Z':
    case 'z':
      return '2';
    case 'S':
    case 's':
      return '5';
    case 'G':
      return '6';
    case 'T':
      return '7';
    case 'g':
    case 'q':
      return '9';
    default:
      return 0;
  }
}

bool isHexDigit(char c) { return std::isxdigit(static_cast<unsigned char>(c)) != 0; }
bool isRunCharacter(char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '|'; }

// The edges of the characters beside a range on its line: the right edge of the nearest one
// before it and the left edge of the nearest one after it that are not whitespace (pixels).
struct Neighbours {
  std::optional<double> before;
  std::optional<double> after;
};

Neighbours neighbours(UTF16Range range, const RecognizedLine& line, std::u16string_view text) {
  Neighbours out;
  for (std::size_t i = range.location; i-- > 0;) {
    if (isWhitespace(text[i])) continue;
    if (const auto box = line.boxOf(i, 1)) out.before = box->maxX();
    break;
  }
  for (std::size_t i = range.end(); i < text.size(); ++i) {
    if (isWhitespace(text[i])) continue;
    if (const auto box = line.boxOf(i, 1)) out.after = box->x;
    break;
  }
  return out;
}

// The average width of a line's characters (pixels).
double characterWidth(const RecognizedLine& line) {
  return line.box.width /
         static_cast<double>(std::max<std::size_t>(1, UTF16Text::fromUTF8(line.text).size()));
}

}  // namespace

bool continuesOnto(const RecognizedLine& line, const RecognizedLine& next,
                   std::span<const RecognizedLine> lines, double frameWidth) {
  const RectF& a = line.box;
  const RectF& b = next.box;
  const double character = characterWidth(line);
  if (a.height <= 0 || character <= 0) return false;
  // The next line: just below, as high, and starting where the text's lines start.
  if (b.y < a.y + kWrapBelow * a.height || b.y > a.maxY() + kWrapGap * a.height) return false;
  if (std::abs(b.height - a.height) > kWrapHeightShare * std::max(a.height, b.height)) return false;
  // Where the line's row starts: the line itself, or a line before it on its row (the recogniser
  // may cut a row at a wide gap).
  const auto startsRow = [&](const RecognizedLine& other) {
    const double centre = other.box.y + other.box.height / 2;
    return std::abs(other.box.x - b.x) <= kWrapEdgeCharacters * character && other.box.x <= a.x &&
           std::abs(centre - (a.y + a.height / 2)) <= kWrapRowShare * a.height;
  };
  if (!startsRow(line) && std::none_of(lines.begin(), lines.end(), startsRow)) return false;
  // The line reaches the text's right edge: the screen's, or that of the widest line around it
  // that starts where the next one does.
  if (a.maxX() >= frameWidth - kWrapEdgeCharacters * character) return true;
  double right = a.maxX();
  for (const RecognizedLine& other : lines) {
    const double centre = other.box.y + other.box.height / 2;
    if (std::abs(other.box.x - b.x) <= kWrapEdgeCharacters * character &&
        std::abs(centre - (a.y + a.height / 2)) <= kWrapColumnReach * a.height)
      right = std::max(right, other.box.maxX());
  }
  return a.maxX() >= right - kWrapEdgeCharacters * character;
}

std::string foldMisreadDigests(std::string_view text) {
  std::string out(text);
  for (std::size_t start = 0; start < out.size();) {
    if (!isRunCharacter(out[start])) {
      ++start;
      continue;
    }
    std::size_t end = start;
    std::size_t misread = 0;
    bool foldable = true;
    for (; end < out.size() && isRunCharacter(out[end]); ++end) {
      if (isHexDigit(out[end])) continue;
      ++misread;
      foldable = foldable && digitLookAlike(out[end]) != 0;
    }
    if (foldable && end - start >= kDigestLength && misread > 0 && misread <= kDigestMisreads) {
      for (std::size_t i = start; i < end; ++i)
        if (!isHexDigit(out[i])) out[i] = digitLookAlike(out[i]);
    }
    start = end;
  }
  return out;
}

float bandTextHeight(float minimumTextHeight, Band rows) {
  const float height = std::max(0.01f, static_cast<float>(rows.upper - rows.lower));
  return std::min(1.0f, minimumTextHeight / height);
}

std::optional<RectF> matchBox(UTF16Range range, const RecognizedLine& line) {
  const std::u16string text = UTF16Text::fromUTF8(line.text);
  if (range.length == 0 || range.location > text.size() || text.size() - range.location < range.length)
    return std::nullopt;
  const UTF16Range first = wordAround(text, range.location);
  const UTF16Range last = wordAround(text, range.end() - 1);
  const auto firstBox = line.boxOf(first.location, first.length);
  const auto lastBox = line.boxOf(last.location, last.length);
  const auto startUnit = line.boxOf(range.location, 1);
  const auto endUnit = line.boxOf(range.end() - 1, 1);
  if (firstBox && lastBox && startUnit && endUnit) {
    const double firstCharacter =
        firstBox->width / static_cast<double>(std::max<std::size_t>(1, first.length));
    const double lastCharacter = lastBox->width / static_cast<double>(std::max<std::size_t>(1, last.length));
    double left = std::clamp(startUnit->x - firstCharacter, firstBox->x, firstBox->maxX());
    double right = std::clamp(endUnit->maxX() + lastCharacter, lastBox->x, lastBox->maxX());
    // The widening takes in nothing of the characters beside the match (a name and its "=").
    const Neighbours beside = neighbours(range, line, text);
    if (beside.before) left = std::min(std::max(left, *beside.before), startUnit->x);
    if (beside.after) right = std::max(std::min(right, *beside.after), endUnit->maxX());
    const double top = std::min(firstBox->y, lastBox->y);
    const double bottom = std::max(firstBox->maxY(), lastBox->maxY());
    return RectF{left, top, std::max(0.0, right - left), bottom - top};
  }
  return line.boxOf(range.location, range.length);
}

SideRoom matchRoom(UTF16Range range, const RectF& box, const RecognizedLine& line, double frameWidth) {
  const std::u16string text = UTF16Text::fromUTF8(line.text);
  if (frameWidth <= 0 || range.location > text.size() || text.size() - range.location < range.length)
    return {};
  const Neighbours beside = neighbours(range, line, text);
  SideRoom room;
  if (beside.before) room.left = std::max(0.0, box.x - *beside.before + kNeighbourReach) / frameWidth;
  if (beside.after) room.right = std::max(0.0, *beside.after + kNeighbourReach - box.maxX()) / frameWidth;
  return room;
}

std::vector<RedactionSighting> sightings(std::span<const RecognizedLine> lines, SizeF frameSize, double t,
                                         const FrameReading& reading) {
  std::vector<RedactionSighting> out;
  if (frameSize.width <= 0 || frameSize.height <= 0) return out;
  for (const RecognizedLine& line : lines) {
    for (const SensitiveMatch& match : reading.classifier.matches(foldMisreadDigests(line.text))) {
      const std::optional<RectF> cut = matchBox(match.range, line);
      const RectF box = cut.value_or(line.box);
      out.push_back({t,
                     normalized(box, frameSize),
                     match.kind,
                     SensitiveText::hash(match.value, reading.fingerprintKey),
                     SensitiveText::label(match.value, match.kind),
                     {},
                     std::nullopt,
                     cut ? matchRoom(match.range, box, line, frameSize.width) : SideRoom{}});
    }
  }

  // A value wrapped onto the next line (a terminal breaks "bob@examp" / "le.com" at its edge) is
  // read as the two lines joined, and each part covered on its own line. A value either line holds
  // whole is that line's own: what the other line has beside it is another word ("…8B4a" and the
  // "DATABASE_PASSWORD" that begins the next line).
  for (std::size_t i = 0; i + 1 < lines.size(); ++i) {
    for (std::size_t j = 0; j < lines.size(); ++j) {
      const RecognizedLine& first = lines[i];
      const RecognizedLine& next = lines[j];
      if (i == j || !continuesOnto(first, next, lines, frameSize.width)) continue;
      const std::size_t split = UTF16Text::fromUTF8(first.text).size();
      const std::vector<SensitiveMatch> own = reading.classifier.matches(foldMisreadDigests(next.text));
      const std::vector<SensitiveMatch> ownFirst = reading.classifier.matches(foldMisreadDigests(first.text));
      for (const SensitiveMatch& match :
           reading.classifier.matches(foldMisreadDigests(first.text + next.text))) {
        if (match.range.location >= split || match.range.end() <= split) continue;
        const UTF16Range head{match.range.location, split - match.range.location};
        const UTF16Range tail{0, match.range.end() - split};
        if (std::any_of(own.begin(), own.end(), [&](const SensitiveMatch& m) { return m.range == tail; }) ||
            std::any_of(ownFirst.begin(), ownFirst.end(),
                        [&](const SensitiveMatch& m) { return m.range == head; }))
          continue;
        const std::string hash = SensitiveText::hash(match.value, reading.fingerprintKey);
        const std::string label = SensitiveText::label(match.value, match.kind);
        for (const auto& [range, line] : {std::pair{head, &first}, std::pair{tail, &next}}) {
          const std::optional<RectF> cut = matchBox(range, *line);
          const RectF box = cut.value_or(line->box);
          out.push_back({t,
                         normalized(box, frameSize),
                         match.kind,
                         hash,
                         label,
                         {},
                         std::nullopt,
                         cut ? matchRoom(range, box, *line, frameSize.width) : SideRoom{}});
        }
      }
    }
  }

  if (!reading.classifier.settings().kinds.contains(SensitiveKind::secret)) return out;
  for (const RecognizedLine& caption : lines) {
    if (!SensitiveTextClassifier::isSecretLabel(caption.text)) continue;
    const NormalizedRect c = normalized(caption.box, frameSize);
    const RecognizedLine* value = nullptr;
    NormalizedRect v;
    for (const RecognizedLine& candidate : lines) {
      const NormalizedRect r = normalized(candidate.box, frameSize);
      const double gap = r.x - (c.x + c.width);
      const double rows = std::abs((r.y + r.height / 2) - (c.y + c.height / 2));
      if (gap <= -kCaptionOverlap || gap >= kCaptionReach ||
          rows >= kCaptionRowTolerance * std::max(r.height, c.height))
        continue;
      if (!value || r.x < v.x) value = &candidate, v = r;
    }
    if (!value) continue;
    const std::string text = UTF16Text::toUTF8(trimmedWhitespace(UTF16Text::fromUTF8(value->text)));
    if (Graphemes::count(text) < kMinimumCaptionedValue || text.find(' ') != std::string::npos ||
        !SensitiveText::looksLikeValue(text))
      continue;
    const bool reported = std::any_of(out.begin(), out.end(), [&](const RedactionSighting& s) {
      return RedactionRectMath::intersectionOverUnion(s.rect, v) > kCaptionDuplicateOverlap;
    });
    if (reported) continue;
    out.push_back({t,
                   v,
                   SensitiveKind::secret,
                   SensitiveText::hash(text, reading.fingerprintKey),
                   SensitiveText::label(text, SensitiveKind::secret),
                   {},
                   std::nullopt});
  }
  return out;
}

std::vector<RedactionSighting> recognise(const PixelBuffer& frame, Band rows, double t,
                                         TextRecognizer& recognizer, const FrameReading& reading) {
  const double height = frame.height;
  const double bandRows = (rows.upper - rows.lower) * height;
  TextRecognitionRequest request;
  request.top = static_cast<int>(std::floor(rows.lower * height));
  request.bottom = static_cast<int>(std::ceil(rows.upper * height));
  request.minimumTextHeight = bandTextHeight(reading.minimumTextHeight, rows) * bandRows;
  const auto lines = recognizer.recognize(frame, request);
  if (!lines) return {};
  return sightings(*lines, {double(frame.width), height}, t, reading);
}

}  // namespace vx::RedactionScanner
