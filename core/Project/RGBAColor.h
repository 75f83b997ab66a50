#pragma once
// The one colour type of the document: four components, nominally 0…1, stored as given.

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "core/Util/JSONCoding.h"

namespace vx {

struct RGBAColor {
  double r = 0;
  double g = 0;
  double b = 0;
  double a = 0;

  static constexpr RGBAColor black() { return {0, 0, 0, 1}; }
  static constexpr RGBAColor white() { return {1, 1, 1, 1}; }
  static constexpr RGBAColor clear() { return {0, 0, 0, 0}; }

  // "#RRGGBB" or "#RRGGBBAA" (the "#" optional, spaces and tabs around it ignored); nothing for
  // any other text. The text form is for people and constants in code, never for files.
  static std::optional<RGBAColor> fromHex(std::string_view text);
  // "#RRGGBB" in upper case, each channel clamped to 0…1 first; alpha is left out.
  std::string hex() const;

  static RGBAColor decode(const JSONReader& r);
  void encode(JSONWriter& w) const;
  bool operator==(const RGBAColor&) const = default;
};

}  // namespace vx

template <>
struct std::hash<vx::RGBAColor> {
  std::size_t operator()(const vx::RGBAColor& color) const noexcept;
};
