#include "core/Project/BackgroundPreset.h"

#include <algorithm>
#include <iterator>

#include "core/Metadata/Hashing.h"

namespace vx {

namespace {

using Style = BackgroundStyle;

// The literals below are all valid.
RGBAColor hex(std::string_view text) { return RGBAColor::fromHex(text).value_or(RGBAColor::clear()); }

std::vector<RGBAColor> hexes(std::initializer_list<std::string_view> texts) {
  std::vector<RGBAColor> colors;
  for (std::string_view text : texts) colors.push_back(hex(text));
  return colors;
}

std::vector<BackgroundPreset> makeAll() {
  return {
      {"paper", "Paper", Style::solid(hex("#F4F1EC"))},
      {"ink", "Ink", Style::solid(hex("#131417"))},
      {"dusk", "Dusk", Style::linearGradient(hexes({"#2B2D6E", "#B14A8A"}), 135)},
      {"sunrise", "Sunrise", Style::linearGradient(hexes({"#FF9A5A", "#FFD36E"}), 160)},
      {"mint", "Mint", Style::linearGradient(hexes({"#0F766E", "#5EEAD4"}), 120)},
      {"slate", "Slate", Style::radialGradient(hexes({"#3A4152", "#14161C"}), {0.5, 0.35})},
      {"mesh-warm", "Warm Mesh", Style::mesh(hexes({"#F97362", "#FFC16B", "#8E6BFF", "#FF8FB1"}), 7)},
      {"mesh-cool", "Cool Mesh", Style::mesh(hexes({"#4F8CFF", "#41E0C8", "#7A5CFF", "#3BC6FF"}), 3)},
      {"aurora", "Aurora", Style::aurora(hexes({"#1B2735", "#3FB8AF", "#7F6FFF"}), 0.12)},
      {"none", "None", Style::none()},
  };
}

std::vector<BackgroundPreset> makeSolids() {
  return {
      {"black", "Black", Style::solid({0.04, 0.04, 0.05, 1})},
      {"charcoal", "Charcoal", Style::solid({0.13, 0.13, 0.15, 1})},
      {"slate-flat", "Slate", Style::solid({0.22, 0.25, 0.3, 1})},
      {"white", "White", Style::solid({0.96, 0.96, 0.97, 1})},
      {"bone", "Bone", Style::solid({0.91, 0.89, 0.85, 1})},
      {"ember-flat", "Ember", Style::solid({1, 0.357, 0.016, 1})},
      {"ocean", "Ocean", Style::solid({0.05, 0.22, 0.35, 1})},
      {"forest", "Forest", Style::solid({0.06, 0.2, 0.15, 1})},
  };
}

}  // namespace

BackgroundPreset::Family BackgroundPreset::family() const {
  if (std::holds_alternative<Style::Solid>(style.value) || std::holds_alternative<Style::None>(style.value))
    return Family::colour;
  if (std::holds_alternative<Style::Image>(style.value)) return Family::image;
  return Family::gradient;
}

const std::vector<BackgroundPreset>& BackgroundPreset::all() {
  static const std::vector<BackgroundPreset> presets = makeAll();
  return presets;
}

std::vector<BackgroundPreset> BackgroundPreset::all(Family family) {
  std::vector<BackgroundPreset> out;
  std::ranges::copy_if(all(), std::back_inserter(out),
                       [family](const BackgroundPreset& p) { return p.family() == family; });
  return out;
}

const std::vector<BackgroundPreset>& BackgroundPreset::solids() {
  static const std::vector<BackgroundPreset> presets = makeSolids();
  return presets;
}

std::vector<BackgroundPreset> BackgroundPreset::colours() {
  std::vector<BackgroundPreset> out = all(Family::colour);
  out.insert(out.end(), solids().begin(), solids().end());
  return out;
}

}  // namespace vx

std::size_t std::hash<vx::BackgroundPreset>::operator()(const vx::BackgroundPreset& preset) const noexcept {
  using namespace vx::Hashing;
  std::size_t seed = ofText(preset.id);
  combine(seed, ofText(preset.name));
  combine(seed, std::hash<vx::BackgroundStyle>{}(preset.style));
  return seed;
}
