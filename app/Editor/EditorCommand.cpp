#include "app/Editor/EditorCommand.h"

#include <unicode/locid.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>
#include <unicode/utf16.h>

#include <vector>

namespace vx {

namespace {

icu::UnicodeString lowerCased(std::string_view utf8) {
  icu::UnicodeString text = icu::UnicodeString::fromUTF8(icu::StringPiece(utf8.data(), static_cast<int32_t>(utf8.size())));
  text.toLower(icu::Locale::getRoot());
  return text;
}

bool isWordCharacter(UChar32 c) { return (U_GET_GC_MASK(c) & (U_GC_L_MASK | U_GC_N_MASK)) != 0; }

// The text's runs of letters and numbers, walked by code point so that a character outside the
// basic plane counts as one.
std::vector<std::u32string> haystackWords(const icu::UnicodeString& text) {
  std::vector<std::u32string> words;
  std::u32string current;
  for (int32_t i = 0; i < text.length();) {
    const UChar32 c = text.char32At(i);
    i += U16_LENGTH(c);
    if (isWordCharacter(c)) {
      current.push_back(static_cast<char32_t>(c));
    } else if (!current.empty()) {
      words.push_back(std::move(current));
      current.clear();
    }
  }
  if (!current.empty()) words.push_back(std::move(current));
  return words;
}

std::u32string codePoints(const icu::UnicodeString& text) {
  std::u32string out;
  for (int32_t i = 0; i < text.length();) {
    const UChar32 c = text.char32At(i);
    i += U16_LENGTH(c);
    out.push_back(static_cast<char32_t>(c));
  }
  return out;
}

}  // namespace

bool EditorCommand::matches(std::string_view query) const {
  std::vector<std::u32string> queryWords;
  std::u32string current;
  for (char32_t c : codePoints(lowerCased(query))) {
    if (c == U' ') {
      if (!current.empty()) queryWords.push_back(std::move(current));
      current.clear();
    } else {
      current.push_back(c);
    }
  }
  if (!current.empty()) queryWords.push_back(std::move(current));
  if (queryWords.empty()) return true;

  std::string haystack = title;
  haystack += ' ';
  haystack += group;
  haystack += ' ';
  haystack += keywords;
  const std::vector<std::u32string> words = haystackWords(lowerCased(haystack));
  if (words.empty()) return false;
  for (const std::u32string& wanted : queryWords) {
    bool found = false;
    for (const std::u32string& word : words) {
      if (word.starts_with(wanted)) {
        found = true;
        break;
      }
    }
    if (!found) return false;
  }
  return true;
}

}  // namespace vx
