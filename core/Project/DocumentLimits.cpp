#include "core/Project/DocumentLimits.h"

#include <fmt/format.h>

#include <array>
#include <string_view>

#include "core/Util/JSONReader.h"

namespace vx::DocumentLimits {
namespace {

constexpr std::array<std::string_view, 8> kEditedLists = {"zoomEvents", "overlays",    "audioTracks",
                                                          "layoutCues", "cameraMoves", "silences",
                                                          "redactions", "captions"};

std::optional<DecodingError> over(const JSONReader& list, CodingPath path) {
  const std::size_t count = list.arraySize();
  if (count <= kMostItems) return std::nullopt;
  return DecodingError{DecodingError::Kind::dataCorrupted, std::move(path), {}, tooManyItems(count) + "."};
}

}  // namespace

std::string tooManyItems(std::size_t count) {
  return fmt::format("holds {} items, more than the {} a project can hold", count, kMostItems);
}

std::optional<DecodingError> excess(const JSONReader& root) {
  for (const std::string_view key : kEditedLists) {
    if (key == "captions") {
      if (auto found = over(root[key]["cues"], {std::string(key), std::string("cues")})) return found;
      continue;
    }
    const JSONReader list = root[key];
    if (auto found = over(list, {std::string(key)})) return found;
    if (key != "audioTracks") continue;
    for (std::size_t i = 0; i < list.arraySize(); ++i) {
      if (auto found = over(list.at(i)["clips"],
                            {std::string(key), static_cast<std::int64_t>(i), std::string("clips")}))
        return found;
    }
  }
  return std::nullopt;
}

}  // namespace vx::DocumentLimits
