#pragma once
// A 3D colour lookup table read from the ".cube" text that colour-grading tools exchange, and its
// trilinear lookup.

#include <cstddef>
#include <cstdint>
#include <expected>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vx {

struct CubeLUT {
  static constexpr std::int64_t kMinimumSize = 2;
  static constexpr std::int64_t kMaximumSize = 65;

  struct Color {
    float r = 0;
    float g = 0;
    float b = 0;
    bool operator==(const Color&) const = default;
  };

  class ParseError {
   public:
    // badDomain: DOMAIN_MIN and DOMAIN_MAX enclose no range in some channel (flat or inverted), or
    // rescaling to them leaves a value no float holds.
    enum class Kind { wrongCount, tooLarge, badLine, noSize, badDomain };

    static ParseError wrongCount(std::int64_t expected, std::int64_t found) {
      return ParseError(Kind::wrongCount, expected, found, {});
    }
    static ParseError tooLarge(std::int64_t size) { return ParseError(Kind::tooLarge, size, 0, {}); }
    static ParseError badLine(std::string line) { return ParseError(Kind::badLine, 0, 0, std::move(line)); }
    static ParseError noSize() { return ParseError(Kind::noSize, 0, 0, {}); }
    static ParseError badDomain() { return ParseError(Kind::badDomain, 0, 0, {}); }

    Kind kind() const { return kind_; }
    // wrongCount: the entries a table of its size has; tooLarge: the size.
    std::int64_t expected() const { return first_; }
    std::int64_t size() const { return first_; }
    // wrongCount: the entries the text has.
    std::int64_t found() const { return second_; }
    // badLine: the start of the line that could not be read.
    const std::string& line() const { return line_; }

    // The sentence shown when an import fails.
    std::string message() const;

    bool operator==(const ParseError&) const = default;

   private:
    ParseError(Kind kind, std::int64_t first, std::int64_t second, std::string line)
        : kind_(kind), first_(first), second_(second), line_(std::move(line)) {}

    Kind kind_;
    std::int64_t first_;
    std::int64_t second_;
    std::string line_;
  };

  // Points per side; 2…65 for a parsed table.
  std::int64_t size = 0;
  // size³ entries of red, green, blue; red varies fastest, then green, then blue.
  std::vector<float> values;
  std::optional<std::string> title;

  static std::expected<CubeLUT, ParseError> parse(std::string_view text);

  // The table that maps every colour to itself; `size` is held to 2…65.
  static CubeLUT identity(std::int64_t size);

  // The trilinear lookup of a colour, each channel first held to 0…1 (not-a-number counts as 0);
  // 0 and 1 fall on the first and last lattice points. The result is not clamped. A table
  // smaller than 2 a side or with too few values gives the colour back unchanged.
  Color apply(Color color) const;

  bool operator==(const CubeLUT&) const = default;
};

}  // namespace vx

template <>
struct std::hash<vx::CubeLUT> {
  std::size_t operator()(const vx::CubeLUT& table) const noexcept;
};
