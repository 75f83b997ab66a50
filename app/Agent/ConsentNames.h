#pragma once
// How a client's declared name and the program behind it become one stored consent entry and one
// line a person reads.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace vx::ConsentNames {

// Longest name kept in an entry and listed in the settings, in characters ("…" included).
inline constexpr std::size_t kMaximumNameLength = 64;
// Longest name the question shows, wrapped over its lines, in characters ("…" included).
inline constexpr std::size_t kLongestWholeName = 512;

// The name as plain text: control characters removed, at most kMaximumNameLength characters, cut
// between characters, never inside one, and ending with "…" where it was cut. An empty result
// reads "Unnamed client".
std::string shown(std::string_view declaredName);
// The same, up to kLongestWholeName characters: what the consent question shows of the name.
std::string whole(std::string_view declaredName);

// One stored entry: the shown name, a line break (names never hold one), the program's path.
std::string entry(std::string_view shownName, std::string_view program);
struct Entry {
  std::string name;
  std::string program;
  bool operator==(const Entry&) const = default;
};
Entry parse(std::string_view entry);

}  // namespace vx::ConsentNames
