#include "core/Project/DeviceFrame.h"

namespace vx {

const std::vector<DeviceFrameFinish>& deviceFrameFinishes() {
  static const std::vector<DeviceFrameFinish> finishes = {
      {"Standard", std::nullopt},
      {"Silver", RGBAColor{0.84, 0.85, 0.86, 1}},
      {"Space Black", RGBAColor{0.17, 0.17, 0.18, 1}},
      {"Midnight", RGBAColor{0.16, 0.2, 0.27, 1}},
      {"Starlight", RGBAColor{0.89, 0.85, 0.78, 1}},
      {"Sky Blue", RGBAColor{0.6, 0.75, 0.87, 1}},
      {"Pink", RGBAColor{0.96, 0.74, 0.76, 1}},
      {"Green", RGBAColor{0.62, 0.78, 0.64, 1}},
  };
  return finishes;
}

}  // namespace vx
