#pragma once
// What a beat is for in the video's story; the camera director shoots each beat by it.

#include <array>
#include <string_view>

#include "core/Util/EnumTable.h"

namespace vx {

enum class ShotIntent { hook, explain, demo, typing, idle, cta };

template <>
struct EnumTable<ShotIntent> {
  static constexpr std::string_view typeName = "ShotIntent";
  static constexpr std::array cases = {
      EnumCase{ShotIntent::hook, "hook", "Hook"},  EnumCase{ShotIntent::explain, "explain", "Explaining"},
      EnumCase{ShotIntent::demo, "demo", "Demo"},  EnumCase{ShotIntent::typing, "typing", "Typing"},
      EnumCase{ShotIntent::idle, "idle", "Pause"}, EnumCase{ShotIntent::cta, "cta", "Call to action"},
  };
};

// Which of two alike neighbouring shots gives the merged shot its intent: the higher wins.
constexpr int priority(ShotIntent intent) {
  switch (intent) {
    case ShotIntent::hook:
      return 5;
    case ShotIntent::cta:
      return 4;
    case ShotIntent::demo:
    case ShotIntent::typing:
      return 3;
    case ShotIntent::explain:
      return 2;
    case ShotIntent::idle:
      return 1;
  }
  return 0;
}

}  // namespace vx
