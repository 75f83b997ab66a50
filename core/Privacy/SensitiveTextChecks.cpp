// The text checks of the classifier: look-alike folding, Luhn, placeholder values, entropy and
// random-looking runs.

#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <set>

#include "core/Privacy/CharacterClass.h"
#include "core/Privacy/SensitiveText.h"
#include "core/Privacy/UTF16Text.h"
#include "core/Util/Graphemes.h"

namespace vx::SensitiveText {

namespace {

struct LookAlike {
  char16_t from;
  char16_t to;
};

// Sorted by `from` for the binary search.
constexpr std::array<LookAlike, 51> kLookAlikes = {{
    {0x00D8, u'0'}, {0x00F8, u'0'},  // O with stroke
    {0x0391, u'A'}, {0x0392, u'B'}, {0x0395, u'E'}, {0x0396, u'Z'}, {0x0397, u'H'},
    {0x0399, u'I'}, {0x039A, u'K'}, {0x039C, u'M'}, {0x039D, u'N'}, {0x039F, u'O'},
    {0x03A1, u'P'}, {0x03A4, u'T'}, {0x03A5, u'Y'}, {0x03A7, u'X'},  // Greek capitals
    {0x03BD, u'v'}, {0x03BF, u'o'},                                  // Greek nu, omicron
    {0x0405, u'S'}, {0x0406, u'I'}, {0x0408, u'J'},                  // Cyrillic dze, i, je
    {0x0410, u'A'}, {0x0412, u'B'}, {0x0415, u'E'}, {0x0417, u'3'}, {0x041A, u'K'},
    {0x041C, u'M'}, {0x041D, u'H'}, {0x041E, u'O'}, {0x0420, u'P'}, {0x0421, u'C'},
    {0x0422, u'T'}, {0x0423, u'Y'}, {0x0425, u'X'},  // Cyrillic capitals
    {0x0430, u'a'}, {0x0435, u'e'}, {0x043E, u'o'}, {0x0440, u'p'}, {0x0441, u'c'},
    {0x0443, u'y'}, {0x0445, u'x'},                                  // Cyrillic small letters
    {0x0455, u's'}, {0x0456, u'i'}, {0x0458, u'j'},                  // Cyrillic small dze, i, je
    {0x0500, u'd'}, {0x0501, u'd'},                                  // Komi de
    {0x2010, u'-'}, {0x2011, u'-'}, {0x2013, u'-'}, {0x2014, u'-'},  // hyphens and dashes
    {0xFF3F, u'_'},                                                  // fullwidth low line
}};

constexpr bool sortedByFrom() {
  for (std::size_t i = 1; i < kLookAlikes.size(); ++i)
    if (!(kLookAlikes[i - 1].from < kLookAlikes[i].from)) return false;
  return true;
}
static_assert(sortedByFrom());

char16_t folded(char16_t unit) {
  const auto it = std::lower_bound(kLookAlikes.begin(), kLookAlikes.end(), unit,
                                   [](const LookAlike& entry, char16_t u) { return entry.from < u; });
  return it != kLookAlikes.end() && it->from == unit ? it->to : unit;
}

// Values that stand in for a secret rather than being one, compared in lower case.
constexpr std::array<std::string_view, 15> kPlaceholders = {
    "true",     "false",   "null",     "none",         "required",     "optional",   "string",  "undefined",
    "changeme", "example", "redacted", "your_api_key", "your-api-key", "<your-key>", "password"};

constexpr std::string_view kHexCharacters = "0123456789abcdefABCDEF-";

bool isIdentifierStart(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; }
bool isIdentifierPart(char c) { return isIdentifierStart(c) || (c >= '0' && c <= '9'); }

// Two or more identifiers joined by dots: a reference to a configuration field, not a value.
bool isDottedPath(std::string_view text) {
  std::size_t pieces = 0;
  std::size_t start = 0;
  while (true) {
    const std::size_t dot = text.find('.', start);
    const std::string_view piece =
        text.substr(start, dot == std::string_view::npos ? std::string_view::npos : dot - start);
    if (piece.empty() || !isIdentifierStart(piece.front()) ||
        !std::all_of(piece.begin(), piece.end(), isIdentifierPart))
      return false;
    ++pieces;
    if (dot == std::string_view::npos) break;
    start = dot + 1;
  }
  return pieces >= 2;
}

std::string_view trimmedOf(std::string_view text, std::string_view characters) {
  const std::size_t first = text.find_first_not_of(characters);
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(characters) - first + 1);
}

bool isAsciiUpper(char c) { return c >= 'A' && c <= 'Z'; }
bool isAsciiLower(char c) { return c >= 'a' && c <= 'z'; }

// A file name: a name, a dot and a short extension of letters ("INV-2024-0318.pdf").
bool isFileName(std::string_view t) {
  constexpr std::size_t kLongestExtension = 5;
  const std::size_t dot = t.rfind('.');
  if (dot == std::string_view::npos || dot == 0) return false;
  const std::string_view extension = t.substr(dot + 1);
  return !extension.empty() && extension.size() <= kLongestExtension &&
         std::all_of(extension.begin(), extension.end(),
                     [](char c) { return isAsciiUpper(c) || isAsciiLower(c); });
}

// Whether a run reads as words: paths, dates and words the recogniser ran together
// ("invoices/INV-2024-0318", "forinvoiceINV-2024-0318", "Backup_2024_03_18_Final"). Its letters
// fall into words (a lowercase run, a capitalised word or a run of capitals) that are long, on
// average at least kWordLength letters, with few lone letters ("v2", "Q1"); a machine-made secret
// changes case or class every letter or two. Digits and separators only part the words.
bool readsAsWords(std::string_view t) {
  constexpr double kWordLength = 3.5;
  std::size_t words = 0, letters = 0, lone = 0;
  for (std::size_t i = 0; i < t.size();) {
    const char c = t[i];
    if (static_cast<unsigned char>(c) >= 0x80) return false;
    if (!isAsciiUpper(c) && !isAsciiLower(c)) {
      ++i;
      continue;
    }
    std::size_t end = i + 1;
    if (isAsciiLower(c)) {
      while (end < t.size() && isAsciiLower(t[end])) ++end;
    } else {
      while (end < t.size() && isAsciiUpper(t[end])) ++end;
      if (end < t.size() && isAsciiLower(t[end])) {
        // "INVoice": the last capital begins a capitalised word.
        if (end - i > 1) --end;
        while (end < t.size() && isAsciiLower(t[end])) ++end;
      }
    }
    ++words;
    letters += end - i;
    lone += end - i == 1;
    i = end;
  }
  const bool fewLone = lone <= 1 || 3 * lone <= words;
  return words > 0 && fewLone && static_cast<double>(letters) >= kWordLength * static_cast<double>(words);
}

}  // namespace

std::size_t lookAlikeCount() { return kLookAlikes.size(); }

void foldLookAlikes(std::u16string& text) {
  for (char16_t& unit : text)
    if (unit >= 0x80) unit = folded(unit);
}

std::string foldLookAlikes(std::string_view text) {
  if (UTF16Text::isASCII(text)) return std::string(text);
  std::u16string units = UTF16Text::fromUTF8(text);
  foldLookAlikes(units);
  return UTF16Text::toUTF8(units);
}

bool luhn(std::string_view digits) {
  const std::vector<std::string_view> characters = Graphemes::clusters(digits);
  std::int64_t sum = 0;
  bool odd = false;
  for (auto it = characters.rbegin(); it != characters.rend(); ++it, odd = !odd) {
    const std::optional<std::int64_t> value = CharacterClass::wholeNumberValue(*it);
    if (!value) return false;
    const std::int64_t v = *value;
    sum = (sum + (odd ? (v >= 5 ? 2 * v - 9 : 2 * v) : v)) % 10;
  }
  return sum == 0;
}

bool looksLikeValue(std::string_view value) {
  const std::vector<std::string_view> characters = Graphemes::clusters(value);
  if (std::none_of(characters.begin(), characters.end(), [](std::string_view c) {
        return CharacterClass::isLetter(c) || CharacterClass::isNumber(c);
      }))
    return false;
  if (std::set<std::string_view>(characters.begin(), characters.end()).size() < 3) return false;
  const std::string lowered = UTF16Text::lowercased(value);
  if (std::find(kPlaceholders.begin(), kPlaceholders.end(), lowered) != kPlaceholders.end()) return false;
  for (std::string_view start : {"${", "$(", "process.env", "os.environ"})
    if (value.starts_with(start)) return false;
  if (value.find_first_of("([") != std::string_view::npos) return false;
  return !isDottedPath(value);
}

double entropy(std::string_view text) {
  const std::vector<std::string_view> characters = Graphemes::clusters(text);
  if (characters.empty()) return 0;
  std::map<std::string_view, int> counts;
  for (std::string_view c : characters) ++counts[c];
  const double n = static_cast<double>(characters.size());
  double bits = 0;
  for (const auto& [character, count] : counts) {
    const double p = count / n;
    bits -= p * std::log2(p);
  }
  return bits;
}

bool looksRandom(std::string_view run) {
  constexpr std::size_t kMinimumLength = 20;
  constexpr std::size_t kSingleCaseLength = 32;
  constexpr double kMinimumEntropy = 3.6;

  const std::string_view t = trimmedOf(run, ".-_=/");
  const std::vector<std::string_view> characters = Graphemes::clusters(t);
  if (characters.size() < kMinimumLength) return false;
  // Hexadecimal digests and UUIDs are identifiers, not secrets (any non-ASCII byte is outside too).
  if (t.find_first_not_of(kHexCharacters) == std::string_view::npos) return false;
  if (t.find("://") != std::string_view::npos || t.starts_with('~')) return false;

  // A path or dotted name made of words.
  std::size_t pieces = 0;
  bool allWords = true;
  for (std::size_t start = 0; start <= t.size();) {
    std::size_t cut = t.find_first_of("/.", start);
    if (cut == std::string_view::npos) cut = t.size();
    const std::string_view piece = t.substr(start, cut - start);
    if (!piece.empty()) {
      ++pieces;
      for (std::string_view c : Graphemes::clusters(piece))
        if (!(CharacterClass::isLetter(c) || c == "_" || c == "-")) allWords = false;
    }
    start = cut + 1;
  }
  if (pieces >= 3 && allWords) return false;
  // Text a screen shows beside its secrets: file names, and paths, dates and words run together.
  if (isFileName(t) || readsAsWords(t)) return false;

  std::size_t digits = 0, upper = 0, lower = 0;
  for (std::string_view c : characters) {
    digits += CharacterClass::isNumber(c);
    upper += CharacterClass::isUppercase(c);
    lower += CharacterClass::isLowercase(c);
  }
  if (digits < 2 || upper + lower < 4) return false;
  const int classes = 1 + (upper > 0) + (lower > 0);
  if (classes == 3 || (classes == 2 && characters.size() >= kSingleCaseLength))
    return entropy(t) >= kMinimumEntropy;
  return false;
}

}  // namespace vx::SensitiveText
