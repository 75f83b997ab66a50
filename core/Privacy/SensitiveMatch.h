#pragma once
// One sensitive stretch the classifier found in a line of text.

#include <cstddef>
#include <functional>
#include <string>

#include "core/Metadata/Hashing.h"
#include "core/Privacy/SensitiveKind.h"

namespace vx {

// A stretch of text counted in UTF-16 code units from its start, as the screen-text boxes are.
struct UTF16Range {
  std::size_t location = 0;
  std::size_t length = 0;

  constexpr std::size_t end() const { return location + length; }
  constexpr bool overlaps(const UTF16Range& other) const {
    return location < other.end() && other.location < end();
  }
  bool operator==(const UTF16Range&) const = default;
};

struct SensitiveMatch {
  SensitiveKind kind = SensitiveKind::custom;
  UTF16Range range;   // never empty
  std::string value;  // the text of the range after look-alike folding, UTF-8

  bool operator==(const SensitiveMatch&) const = default;
};

}  // namespace vx

template <>
struct std::hash<vx::SensitiveMatch> {
  std::size_t operator()(const vx::SensitiveMatch& m) const noexcept {
    using namespace vx::Hashing;
    std::size_t seed = std::hash<vx::SensitiveKind>{}(m.kind);
    combine(seed, m.range.location);
    combine(seed, m.range.length);
    combine(seed, ofText(m.value));
    return seed;
  }
};
