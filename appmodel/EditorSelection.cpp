#include "appmodel/EditorSelection.h"

#include "core/Metadata/Hashing.h"

std::size_t std::hash<vx::EditorSelection>::operator()(const vx::EditorSelection& selection) const noexcept {
  std::size_t seed = 0;
  vx::Hashing::combine(seed, static_cast<std::size_t>(selection.kind()));
  if (selection.id()) vx::Hashing::combine(seed, std::hash<vx::UUID>{}(*selection.id()));
  return seed;
}
