#include "platform/image/ImageError.h"

#include <fmt/format.h>

namespace vx {

std::string ImageError::message() const {
  const auto with = [this](const char* sentence) {
    return detail_.empty() ? std::string(sentence) : fmt::format("{} ({})", sentence, detail_);
  };
  switch (kind_) {
    case Kind::unreadable:
      return with("The picture could not be read.");
    case Kind::unsupportedFormat:
      return with("The picture is not in a format Vexmara reads (PNG, JPEG, WebP or HEIF).");
    case Kind::tooLarge:
      return with("The picture is too large to open.");
    case Kind::corrupt:
      return with("The picture is damaged.");
    case Kind::unwritable:
      return with("The picture could not be written.");
  }
  return "The picture could not be read.";
}

}  // namespace vx
