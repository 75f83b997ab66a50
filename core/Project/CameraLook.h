#pragma once
// The named colour looks of the camera picture and the grade each one stands for.

#include <array>
#include <string_view>

#include "core/Project/CameraGrade.h"
#include "core/Util/EnumTable.h"

namespace vx {

// `lut` stands for the user's own imported table; the other twelve are built in.
enum class CameraLook {
  natural,
  warm,
  cool,
  vivid,
  muted,
  film,
  golden,
  tealOrange,
  pastel,
  studio,
  mono,
  noir,
  lut
};

template <>
struct EnumTable<CameraLook> {
  static constexpr std::string_view typeName = "CameraLook";
  static constexpr std::array cases = {
      EnumCase{CameraLook::natural, "natural", "Natural"},
      EnumCase{CameraLook::warm, "warm", "Warm"},
      EnumCase{CameraLook::cool, "cool", "Cool"},
      EnumCase{CameraLook::vivid, "vivid", "Vivid"},
      EnumCase{CameraLook::muted, "muted", "Muted"},
      EnumCase{CameraLook::film, "film", "Film"},
      EnumCase{CameraLook::golden, "golden", "Golden hour"},
      EnumCase{CameraLook::tealOrange, "tealOrange", "Teal & orange"},
      EnumCase{CameraLook::pastel, "pastel", "Pastel"},
      EnumCase{CameraLook::studio, "studio", "Studio"},
      EnumCase{CameraLook::mono, "mono", "Mono"},
      EnumCase{CameraLook::noir, "noir", "Noir"},
      EnumCase{CameraLook::lut, "lut", "Your LUT"},
  };
};

// The built-in looks in picker order: every case but `lut`.
inline constexpr std::array<CameraLook, 12> cameraLookPresets = [] {
  std::array<CameraLook, 12> presets{};
  std::size_t n = 0;
  for (const auto& c : EnumTable<CameraLook>::cases)
    if (c.value != CameraLook::lut) presets[n++] = c.value;
  return presets;
}();

// The identity of a look in lists: its raw value.
constexpr std::string_view id(CameraLook look) { return rawValue(look); }

// `natural` and `lut` are neutral; the table of a `lut` look does its colour change.
CameraGrade grade(CameraLook look);

}  // namespace vx
