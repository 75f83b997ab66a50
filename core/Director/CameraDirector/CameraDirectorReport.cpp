#include "core/Director/CameraDirector/CameraDirectorReport.h"

#include <array>
#include <string_view>
#include <utility>

#include <fmt/format.h>

#include "core/Metadata/Hashing.h"

namespace vx {

namespace {

// The scenes in the order the summary counts them, each with its word.
constexpr std::array<std::pair<SceneLayout, std::string_view>, 4> kSceneWords = {{
    {SceneLayout::cameraOnly, "face"},
    {SceneLayout::screenOnly, "product"},
    {SceneLayout::split, "split"},
    {SceneLayout::overlay, "overlay"},
}};

}  // namespace

std::string CameraDirectorReport::summary() const {
  if (shots < 1) return "No shots planned";
  std::string text = fmt::format("{} shot{}", shots, shots == 1 ? "" : "s");
  std::string counts;
  for (const auto& [scene, word] : kSceneWords) {
    const auto it = sceneCounts.find(scene);
    if (it == sceneCounts.end()) continue;
    if (!counts.empty()) counts += ", ";
    counts += fmt::format("{} {}", it->second, word);
  }
  if (!counts.empty()) text += " \u00B7 " + counts;
  return text;
}

}  // namespace vx

std::size_t std::hash<vx::CameraDirectorReport>::operator()(
    const vx::CameraDirectorReport& r) const noexcept {
  using vx::Hashing::combine;
  std::size_t seed = std::hash<int>{}(r.shots);
  combine(seed, std::hash<int>{}(r.cuesWritten));
  combine(seed, std::hash<int>{}(r.keptHandMade));
  combine(seed, std::hash<int>{}(r.refinedByAI));
  for (const auto& [scene, count] : r.sceneCounts) {
    combine(seed, static_cast<std::size_t>(scene));
    combine(seed, std::hash<int>{}(count));
  }
  combine(seed, r.hasSpeech ? 1 : 0);
  return seed;
}
