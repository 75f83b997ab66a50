#include "core/Util/Counted.h"

namespace vx {

std::string_view nounFor(std::int64_t count, std::string_view singular, std::string_view plural) {
  return count == 1 ? singular : plural;
}

std::string counted(std::int64_t count, std::string_view singular, std::string_view plural) {
  std::string text = std::to_string(count);
  text.push_back(' ');
  text.append(nounFor(count, singular, plural));
  return text;
}

}  // namespace vx
