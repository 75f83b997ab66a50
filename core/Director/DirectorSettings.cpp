#include "core/Director/DirectorSettings.h"

#include <array>
#include <string_view>
#include <utility>

#include "core/Metadata/Hashing.h"

namespace vx {

namespace {

using Switch = bool DirectorSettings::*;

// Declaration order, which is also the order of writing and of hashing.
constexpr std::array<std::pair<std::string_view, Switch>, 11> kSwitches = {{
    {"smartZoom", &DirectorSettings::smartZoom},
    {"cursorSmoothing", &DirectorSettings::cursorSmoothing},
    {"clickHighlights", &DirectorSettings::clickHighlights},
    {"motionBlur", &DirectorSettings::motionBlur},
    {"audioEnhancement", &DirectorSettings::audioEnhancement},
    {"removeSilence", &DirectorSettings::removeSilence},
    {"background", &DirectorSettings::background},
    {"cameraPositioning", &DirectorSettings::cameraPositioning},
    {"captions", &DirectorSettings::captions},
    {"keystrokeOverlays", &DirectorSettings::keystrokeOverlays},
    {"zoomFollowsCursor", &DirectorSettings::zoomFollowsCursor},
}};

}  // namespace

const DirectorSettings& DirectorSettings::defaults() {
  static const DirectorSettings settings;
  return settings;
}

DirectorSettings DirectorSettings::decode(const JSONReader& r) {
  DirectorSettings settings;
  for (const auto& [key, field] : kSwitches) settings.*field = r.value<bool>(key, defaults().*field);
  return settings;
}

void DirectorSettings::encode(JSONWriter& w) const {
  for (const auto& [key, field] : kSwitches) w.set(key, this->*field);
}

}  // namespace vx

std::size_t std::hash<vx::DirectorSettings>::operator()(const vx::DirectorSettings& settings) const noexcept {
  std::size_t seed = 0;
  for (const auto& [key, field] : vx::kSwitches) vx::Hashing::combine(seed, settings.*field);
  return seed;
}
