#pragma once
// The view states' UTF-8 texts as Qt strings.

#include <QString>
#include <string_view>

namespace vx {

inline QString qtText(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace vx
