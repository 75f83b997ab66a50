#pragma once
// The output qualities, named by the length of the picture's shorter side. In JSON a quality is
// its short edge as a number (1080, 1440 or 2160).

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>
#include <vector>

#include "core/Util/JSONCoding.h"
#include "core/Util/Size2.h"

namespace vx {

class CanvasQuality {
 public:
  static const CanvasQuality hd;
  static const CanvasQuality qhd;
  static const CanvasQuality uhd;

  static constexpr std::array<CanvasQuality, 3> allCases();
  // Nothing for any number but the three short edges.
  static constexpr std::optional<CanvasQuality> fromRaw(std::int64_t raw);

  // The qualities worth offering for a recording: each whose short edge is at most 80 pixels
  // more than the recording's, in `allCases` order.
  static std::vector<CanvasQuality> available(Size2 source);
  // The quality whose short edge is within 80 pixels of the size's shorter side.
  static std::optional<CanvasQuality> matching(Size2 size);

  constexpr CanvasQuality() = default;

  constexpr std::int64_t rawValue() const { return shortEdge_; }
  constexpr std::int64_t id() const { return shortEdge_; }
  constexpr std::int64_t shortEdge() const { return shortEdge_; }
  std::string_view name() const;
  std::string_view detail() const;

  constexpr bool operator==(const CanvasQuality&) const = default;

 private:
  constexpr explicit CanvasQuality(std::int64_t shortEdge) : shortEdge_(shortEdge) {}

  std::int64_t shortEdge_ = 1080;
};

inline constexpr CanvasQuality CanvasQuality::hd{1080};
inline constexpr CanvasQuality CanvasQuality::qhd{1440};
inline constexpr CanvasQuality CanvasQuality::uhd{2160};

constexpr std::array<CanvasQuality, 3> CanvasQuality::allCases() { return {hd, qhd, uhd}; }

constexpr std::optional<CanvasQuality> CanvasQuality::fromRaw(std::int64_t raw) {
  for (CanvasQuality quality : allCases())
    if (quality.shortEdge_ == raw) return quality;
  return std::nullopt;
}

template <>
struct JSONCoding<CanvasQuality> {
  static constexpr std::string_view typeName = "Int";
  static CanvasQuality decode(const JSONReader& r);
  static void encode(JSONWriter& w, CanvasQuality quality) { w.writeInt64(quality.rawValue()); }
};

}  // namespace vx

template <>
struct std::hash<vx::CanvasQuality> {
  std::size_t operator()(vx::CanvasQuality quality) const noexcept {
    return std::hash<std::int64_t>{}(quality.rawValue());
  }
};
