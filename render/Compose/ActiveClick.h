#pragma once
// The click highlight in progress on one frame.

#include <cstddef>
#include <functional>

#include "core/Metadata/Hashing.h"
#include "core/Project/ClickEffect.h"
#include "core/Util/UnitPoint2.h"

namespace vx {

struct ActiveClick {
  UnitPoint2 position;  // where the click was, in source coordinates
  double progress = 0;  // 0…1, the elapsed share of the effect
  ClickEffect effect = ClickEffect::none;

  bool operator==(const ActiveClick&) const = default;
};

}  // namespace vx

template <>
struct std::hash<vx::ActiveClick> {
  std::size_t operator()(const vx::ActiveClick& click) const noexcept {
    std::size_t seed = std::hash<vx::UnitPoint2>{}(click.position);
    vx::Hashing::combine(seed, vx::Hashing::ofDouble(click.progress));
    vx::Hashing::combine(seed, vx::Hashing::ofText(vx::rawValue(click.effect)));
    return seed;
  }
};
