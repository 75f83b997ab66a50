#include "core/Util/DecodingError.h"

#include <fmt/format.h>

namespace vx {

std::string codingPathText(const CodingPath& path) {
  std::string text;
  for (const CodingKey& key : path) {
    if (!text.empty()) text += '.';
    if (const auto* name = std::get_if<std::string>(&key)) {
      text += *name;
    } else {
      text += fmt::format("{}", std::get<std::int64_t>(key));
    }
  }
  return text;
}

std::string DecodingError::describe() const {
  const std::string path = codingPathText(codingPath);
  if (kind == Kind::keyNotFound && moreKeys.empty()) {
    return path.empty() ? key + ": missing" : path + "." + key + ": missing";
  }
  if (kind == Kind::keyNotFound) {
    std::string keys = key;
    for (std::size_t i = 0; i < moreKeys.size(); ++i)
      keys += (i + 1 == moreKeys.size() ? " and " : ", ") + moreKeys[i];
    return path.empty() ? "missing " + keys : path + ": missing " + keys;
  }
  return path + ": " + debugDescription;
}

std::string DecodingError::message() const {
  switch (kind) {
    case Kind::keyNotFound:
      return "The data couldn't be read because it is missing.";
    case Kind::valueNotFound:
      return "The data couldn't be read because it is missing.";
    case Kind::typeMismatch:
    case Kind::dataCorrupted:
      return "The data couldn't be read because it isn't in the correct format.";
  }
  return "The data couldn't be read.";
}

std::string EncodingError::message() const {
  return "The data couldn't be written because it isn't in the correct format.";
}

}  // namespace vx
