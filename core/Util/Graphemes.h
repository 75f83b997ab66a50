#pragma once
// Counting user-perceived characters (grapheme clusters) of UTF-8 text: "characters" everywhere
// in the document and the agent protocol are these, never bytes or code points.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace vx::Graphemes {

std::size_t count(std::string_view utf8);
// The first `limit` grapheme clusters of the text (all of it when it is shorter).
std::string prefix(std::string_view utf8, std::size_t limit);
// The clusters in order, as views into the text.
std::vector<std::string_view> clusters(std::string_view utf8);

}  // namespace vx::Graphemes
