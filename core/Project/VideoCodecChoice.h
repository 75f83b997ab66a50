#pragma once
// The video codec of an export.

#include <array>
#include <string_view>

#include "core/Util/EnumTable.h"

namespace vx {

enum class VideoCodecChoice { h264, hevc, proRes422 };

template <>
struct EnumTable<VideoCodecChoice> {
  static constexpr std::string_view typeName = "VideoCodecChoice";
  static constexpr std::array cases = {
      EnumCase{VideoCodecChoice::h264, "h264", "H.264"},
      EnumCase{VideoCodecChoice::hevc, "hevc", "HEVC (H.265)"},
      EnumCase{VideoCodecChoice::proRes422, "proRes422", "ProRes 422"},
  };
};

// Bits per pixel per frame at which a movie's bitrate is worked out when nothing fixes it.
constexpr double bitsPerPixel(VideoCodecChoice codec) {
  switch (codec) {
    case VideoCodecChoice::h264:
      return 0.1;
    case VideoCodecChoice::hevc:
      return 0.065;
    case VideoCodecChoice::proRes422:
      return 0.9;
  }
  return 0.1;
}

}  // namespace vx
