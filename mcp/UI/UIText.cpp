#include "mcp/UI/UIText.h"

#include <unicode/locid.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>

namespace vx::UIText {
namespace {

icu::UnicodeString unicode(std::string_view text) {
  return icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
}

std::string utf8(const icu::UnicodeString& text) {
  std::string out;
  text.toUTF8String(out);
  return out;
}

}  // namespace

std::string lowercased(std::string_view text) {
  icu::UnicodeString u = unicode(text);
  u.toLower(icu::Locale::getRoot());
  return utf8(u);
}

std::string trimmed(std::string_view text) {
  const icu::UnicodeString u = unicode(text);
  int32_t begin = 0;
  int32_t end = u.length();
  while (begin < end && u_isUWhiteSpace(u.char32At(begin))) begin = u.moveIndex32(begin, 1);
  while (end > begin) {
    const int32_t previous = u.moveIndex32(end, -1);
    if (!u_isUWhiteSpace(u.char32At(previous))) break;
    end = previous;
  }
  return utf8(u.tempSubStringBetween(begin, end));
}

std::vector<std::string> words(std::string_view text) {
  const icu::UnicodeString u = unicode(text);
  std::vector<std::string> out;
  int32_t start = -1;
  for (int32_t i = 0; i < u.length(); i = u.moveIndex32(i, 1)) {
    const bool space = u_isUWhiteSpace(u.char32At(i));
    if (space && start >= 0) {
      out.push_back(utf8(u.tempSubStringBetween(start, i)));
      start = -1;
    } else if (!space && start < 0) {
      start = i;
    }
  }
  if (start >= 0) out.push_back(utf8(u.tempSubStringBetween(start, u.length())));
  return out;
}

}  // namespace vx::UIText
