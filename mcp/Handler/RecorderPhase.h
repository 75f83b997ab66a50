#pragma once
// The recorder's state as agents see it.

#include <array>
#include <cstddef>
#include <functional>
#include <string_view>

#include "core/Util/EnumTable.h"

namespace vx {

enum class RecorderPhase { idle, countdown, recording, paused, finishing };

template <>
struct EnumTable<RecorderPhase> {
  static constexpr std::string_view typeName = "RecorderPhase";
  static constexpr std::array cases = {
      EnumCase{RecorderPhase::idle, "idle", "idle"},
      EnumCase{RecorderPhase::countdown, "countdown", "countdown"},
      EnumCase{RecorderPhase::recording, "recording", "recording"},
      EnumCase{RecorderPhase::paused, "paused", "paused"},
      EnumCase{RecorderPhase::finishing, "finishing", "finishing"},
  };
};

}  // namespace vx

template <>
struct std::hash<vx::RecorderPhase> {
  std::size_t operator()(vx::RecorderPhase phase) const noexcept {
    return std::hash<std::string_view>{}(vx::rawValue(phase));
  }
};
