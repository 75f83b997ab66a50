#include "core/Util/FileNameLength.h"

#include "core/Util/Graphemes.h"

namespace vx::FileNameLength {

std::string cut(std::string_view text, std::size_t room) {
  if (text.size() <= room) return std::string(text);
  std::size_t used = 0;
  for (const std::string_view cluster : Graphemes::clusters(text)) {
    if (used + cluster.size() > room) break;
    used += cluster.size();
  }
  return std::string(text.substr(0, used));
}

std::string fitted(std::string_view stem, std::string_view suffix) {
  const std::size_t room = suffix.size() < kLargestName ? kLargestName - suffix.size() : 0;
  return cut(stem, room) + std::string(suffix);
}

}  // namespace vx::FileNameLength
