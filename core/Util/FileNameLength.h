#pragma once
// File names within the file system's limit of 255 bytes a name: a name made from a person's text
// (a project's name, in any script) is cut on a character boundary, never inside one.

#include <cstddef>
#include <string>
#include <string_view>

namespace vx::FileNameLength {

inline constexpr std::size_t kLargestName = 255;

// The longest start of `text` of whole characters (grapheme clusters) within `room` bytes.
std::string cut(std::string_view text, std::size_t room);

// `stem` + `suffix` (an extension, or a number and an extension), the stem cut so that the whole
// fits kLargestName; the suffix is always kept.
std::string fitted(std::string_view stem, std::string_view suffix);

}  // namespace vx::FileNameLength
