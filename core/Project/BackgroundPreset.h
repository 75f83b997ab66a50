#pragma once
// The built-in backgrounds the canvas inspector offers as swatches. Presets are never stored:
// choosing one copies its style into the document.

#include <array>
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "core/Project/BackgroundStyle.h"
#include "core/Util/EnumTable.h"

namespace vx {

struct BackgroundPreset {
  // The inspector's tabs, in their order.
  enum class Family { image, colour, gradient };

  std::string id;
  std::string name;
  BackgroundStyle style;

  // Follows from the case of the style alone.
  Family family() const;

  // "Image", "Colour" or "Gradient".
  static std::string_view title(Family family);

  // The ten presets; entry 6, "mesh-warm", is the default background of a document.
  static const std::vector<BackgroundPreset>& all();
  // The presets of all() in `family`, in the order of all().
  static std::vector<BackgroundPreset> all(Family family);
  // Eight further flat colours.
  static const std::vector<BackgroundPreset>& solids();
  // The colour family of all() followed by every one of solids().
  static std::vector<BackgroundPreset> colours();

  bool operator==(const BackgroundPreset&) const = default;
};

template <>
struct EnumTable<BackgroundPreset::Family> {
  static constexpr std::string_view typeName = "Family";
  static constexpr std::array cases = {
      EnumCase{BackgroundPreset::Family::image, "image", "Image"},
      EnumCase{BackgroundPreset::Family::colour, "colour", "Colour"},
      EnumCase{BackgroundPreset::Family::gradient, "gradient", "Gradient"},
  };
};

inline std::string_view BackgroundPreset::title(Family family) { return displayName(family); }

}  // namespace vx

template <>
struct std::hash<vx::BackgroundPreset> {
  std::size_t operator()(const vx::BackgroundPreset& preset) const noexcept;
};
