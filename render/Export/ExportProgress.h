#pragma once
// How far an export has come, handed to the caller's progress callback.

#include <cstdint>
#include <string>
#include <string_view>

namespace vx {

struct ExportProgress {
  // The stage texts.
  static constexpr std::string_view rendering = "Rendering";
  static constexpr std::string_view finishing = "Finishing";
  static constexpr std::string_view encodingGIF = "Encoding GIF";

  std::int64_t framesWritten = 0;
  std::int64_t totalFrames = 0;
  std::string stage;

  // 0 without frames to write.
  double fraction() const {
    return totalFrames <= 0 ? 0 : static_cast<double>(framesWritten) / static_cast<double>(totalFrames);
  }
  bool operator==(const ExportProgress&) const = default;
};

}  // namespace vx
