#include "core/Util/Graphemes.h"

#include <unicode/brkiter.h>
#include <unicode/utext.h>

#include <algorithm>
#include <memory>

namespace vx::Graphemes {

namespace {
// Walks the cluster boundaries of the text; calls `visit(byteOffset)` for each boundary after the
// start until it returns false. Malformed UTF-8 is counted per replacement character by ICU.
template <class Visit>
void forEachBoundary(std::string_view utf8, Visit visit) {
  if (utf8.empty()) return;
  UErrorCode status = U_ZERO_ERROR;
  // Building an iterator is costly; each thread keeps its own.
  thread_local std::unique_ptr<icu::BreakIterator> iterator(
      icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
  if (!iterator) return;
  UText text = UTEXT_INITIALIZER;
  status = U_ZERO_ERROR;
  utext_openUTF8(&text, utf8.data(), static_cast<int64_t>(utf8.size()), &status);
  if (U_FAILURE(status)) return;
  iterator->setText(&text, status);
  if (U_SUCCESS(status)) {
    iterator->first();
    for (int32_t b = iterator->next(); b != icu::BreakIterator::DONE; b = iterator->next()) {
      if (!visit(static_cast<std::size_t>(b))) break;
    }
  }
  utext_close(&text);
}
}  // namespace

std::size_t count(std::string_view utf8) {
  std::size_t n = 0;
  forEachBoundary(utf8, [&](std::size_t) {
    ++n;
    return true;
  });
  return n;
}

std::string prefix(std::string_view utf8, std::size_t limit) {
  if (limit == 0) return {};
  std::size_t n = 0;
  std::size_t end = utf8.size();
  forEachBoundary(utf8, [&](std::size_t offset) {
    if (++n == limit) {
      end = offset;
      return false;
    }
    return true;
  });
  return std::string(utf8.substr(0, end));
}

std::vector<std::string_view> clusters(std::string_view utf8) {
  std::vector<std::string_view> out;
  out.reserve(utf8.size());
  const bool ascii = std::all_of(utf8.begin(), utf8.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
  if (ascii) {
    // Every ASCII character is a cluster of its own but for a line break written as CR LF.
    for (std::size_t i = 0; i < utf8.size(); ++i) {
      const bool crlf = utf8[i] == '\r' && i + 1 < utf8.size() && utf8[i + 1] == '\n';
      out.push_back(utf8.substr(i, crlf ? 2 : 1));
      if (crlf) ++i;
    }
    return out;
  }
  std::size_t start = 0;
  forEachBoundary(utf8, [&](std::size_t offset) {
    out.push_back(utf8.substr(start, offset - start));
    start = offset;
    return true;
  });
  return out;
}

}  // namespace vx::Graphemes
