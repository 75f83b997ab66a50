#include "core/Util/Graphemes.h"

#include <unicode/brkiter.h>
#include <unicode/utext.h>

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

}  // namespace vx::Graphemes
