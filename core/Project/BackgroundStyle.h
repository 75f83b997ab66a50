#pragma once
// What is drawn on the canvas behind the screen picture.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "core/Project/RGBAColor.h"
#include "core/Util/JSONCoding.h"
#include "core/Util/UnitPoint2.h"

namespace vx {

struct BackgroundStyle {
  struct Solid {
    RGBAColor color;
    bool operator==(const Solid&) const = default;
  };
  struct LinearGradient {
    std::vector<RGBAColor> colors;
    double angle = 0;  // degrees
    bool operator==(const LinearGradient&) const = default;
  };
  struct RadialGradient {
    std::vector<RGBAColor> colors;
    UnitPoint2 center;
    bool operator==(const RadialGradient&) const = default;
  };
  struct Mesh {
    std::vector<RGBAColor> colors;
    std::int64_t seed = 0;
    bool operator==(const Mesh&) const = default;
  };
  struct Aurora {
    std::vector<RGBAColor> colors;
    double speed = 0;
    bool operator==(const Aurora&) const = default;
  };
  // A picture among the project package's assets.
  struct Image {
    std::string assetName;
    double blur = 0;
    bool operator==(const Image&) const = default;
  };
  struct None {
    bool operator==(const None&) const = default;
  };

  std::variant<Solid, LinearGradient, RadialGradient, Mesh, Aurora, Image, None> value = None{};

  static BackgroundStyle solid(RGBAColor color) { return {Solid{color}}; }
  static BackgroundStyle linearGradient(std::vector<RGBAColor> colors, double angle) {
    return {LinearGradient{std::move(colors), angle}};
  }
  static BackgroundStyle radialGradient(std::vector<RGBAColor> colors, UnitPoint2 center) {
    return {RadialGradient{std::move(colors), center}};
  }
  static BackgroundStyle mesh(std::vector<RGBAColor> colors, std::int64_t seed) {
    return {Mesh{std::move(colors), seed}};
  }
  static BackgroundStyle aurora(std::vector<RGBAColor> colors, double speed) {
    return {Aurora{std::move(colors), speed}};
  }
  static BackgroundStyle image(std::string assetName, double blur) {
    return {Image{std::move(assetName), blur}};
  }
  static BackgroundStyle none() { return {None{}}; }

  // The case's label: "Solid", "Gradient", "Radial", "Mesh", "Aurora", "Image" or "None".
  std::string_view displayName() const;
  // The case's name, which is also its JSON key ("linearGradient").
  std::string_view caseName() const;

  // One key, the case name, holding the case's data; every data key is required. Keys that name
  // no case are ignored, and anything but exactly one case key fails the read.
  static BackgroundStyle decode(const JSONReader& r);
  void encode(JSONWriter& w) const;
  bool operator==(const BackgroundStyle&) const = default;
};

}  // namespace vx

template <>
struct std::hash<vx::BackgroundStyle> {
  std::size_t operator()(const vx::BackgroundStyle& style) const noexcept;
};
