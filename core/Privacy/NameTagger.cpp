#include "core/Privacy/NameTagger.h"

#include <unicode/uchar.h>
#include <unicode/unorm2.h>
#include <unicode/utf16.h>

#include <algorithm>
#include <array>
#include <string>
#include <unordered_set>

#include "core/Privacy/PersonalNameList.h"
#include "core/Privacy/UTF16Text.h"

namespace vx::NameTagger {

namespace {

// A given name takes at most this many capitalised words after it.
constexpr std::size_t kMostJoinedWords = 2;

constexpr std::array<std::u16string_view, 9> kTitles = {u"Mr", u"Mrs", u"Ms", u"Dr", u"Prof", u"Herr", u"Frau",
                                                         u"Mme", u"Sr"};

std::unordered_set<std::string> lines(std::string_view text) {
  std::unordered_set<std::string> out;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    if (end > start) out.emplace(text.substr(start, end - start));
    start = end + 1;
  }
  return out;
}

struct Gazetteer {
  std::unordered_set<std::string> given = lines(PersonalNameList::givenNames());
  std::unordered_set<std::string> surnames = lines(PersonalNameList::surnames());
};

const Gazetteer& gazetteer() {
  static const Gazetteer g;
  return g;
}

struct Word {
  std::size_t start = 0;
  std::size_t end = 0;
  bool capitalised = false;  // an upper-case letter, then at least one lower-case one
};

bool isWordPart(UChar32 c) { return u_isUAlphabetic(c) || u_getIntPropertyValue(c, UCHAR_GENERAL_CATEGORY) == U_NON_SPACING_MARK; }

// Runs of letters, an apostrophe or hyphen between letters kept inside ("O'Brien", "Jean-Luc").
std::vector<Word> words(std::u16string_view text) {
  std::vector<Word> out;
  const auto length = static_cast<int32_t>(text.size());
  int32_t i = 0;
  while (i < length) {
    int32_t next = i;
    UChar32 c = 0;
    U16_NEXT(text.data(), next, length, c);
    if (!isWordPart(c)) {
      i = next;
      continue;
    }
    Word word{static_cast<std::size_t>(i), 0, false};
    const bool firstUpper = u_isUUppercase(c) || u_istitle(c);
    bool sawLower = false;
    bool laterUpperWithoutLower = false;
    int32_t end = next;
    while (end < length) {
      int32_t after = end;
      UChar32 d = 0;
      U16_NEXT(text.data(), after, length, d);
      if (isWordPart(d)) {
        if (u_isULowercase(d)) sawLower = true;
        else if (u_isUUppercase(d) && !sawLower) laterUpperWithoutLower = true;
        end = after;
        continue;
      }
      if ((d == u'\'' || d == u'-' || d == 0x2019) && after < length) {
        int32_t beyond = after;
        UChar32 e = 0;
        U16_NEXT(text.data(), beyond, length, e);
        if (isWordPart(e)) {
          end = after;
          continue;
        }
      }
      break;
    }
    word.end = static_cast<std::size_t>(end);
    word.capitalised = firstUpper && sawLower && !laterUpperWithoutLower;
    out.push_back(word);
    i = end;
  }
  return out;
}

// The word as the lists hold it: lower case, without accents.
std::string key(std::u16string_view word) {
  UErrorCode status = U_ZERO_ERROR;
  const UNormalizer2* nfd = unorm2_getNFDInstance(&status);
  std::u16string decomposed(word.size() * 4 + 4, u'\0');
  const int32_t length = U_SUCCESS(status) ? unorm2_normalize(nfd, word.data(), static_cast<int32_t>(word.size()),
                                                              decomposed.data(), static_cast<int32_t>(decomposed.size()),
                                                              &status)
                                           : 0;
  std::u16string bare;
  if (U_SUCCESS(status)) {
    for (int32_t i = 0; i < length;) {
      UChar32 c = 0;
      U16_NEXT(decomposed.data(), i, length, c);
      if (u_getIntPropertyValue(c, UCHAR_GENERAL_CATEGORY) == U_NON_SPACING_MARK) continue;
      UChar units[2];
      int32_t n = 0;
      U16_APPEND_UNSAFE(units, n, c);
      bare.append(units, static_cast<std::size_t>(n));
    }
  } else {
    bare = word;
  }
  return UTF16Text::lowercased(UTF16Text::toUTF8(bare));
}

bool singleSpaceBetween(std::u16string_view text, const Word& a, const Word& b) {
  return b.start == a.end + 1 && (text[a.end] == u' ' || text[a.end] == 0x00A0);
}

// A title, with or without its full stop, then one space.
bool titleBefore(std::u16string_view text, const std::vector<Word>& all, std::size_t i) {
  if (i == 0) return false;
  const Word& t = all[i - 1];
  const std::u16string_view word = text.substr(t.start, t.end - t.start);
  if (std::find(kTitles.begin(), kTitles.end(), word) == kTitles.end()) return false;
  std::size_t gap = t.end;
  if (gap < text.size() && text[gap] == u'.') ++gap;
  return gap + 1 == all[i].start && text[gap] == u' ';
}

}  // namespace

std::vector<UTF16Range> personalNames(std::u16string_view text) {
  const Gazetteer& names = gazetteer();
  const std::vector<Word> all = words(text);
  std::vector<UTF16Range> found;
  for (std::size_t i = 0; i < all.size(); ++i) {
    const Word& word = all[i];
    if (!word.capitalised) continue;
    const std::string k = key(text.substr(word.start, word.end - word.start));
    std::size_t last = i;
    if (names.given.contains(k)) {
      while (last + 1 < all.size() && last - i < kMostJoinedWords && all[last + 1].capitalised &&
             singleSpaceBetween(text, all[last], all[last + 1]))
        ++last;
    } else if (!(names.surnames.contains(k) && titleBefore(text, all, i))) {
      continue;
    }
    found.push_back({word.start, all[last].end - word.start});
    i = last;
  }
  return found;
}

}  // namespace vx::NameTagger
