#pragma once
// How far an export has got, as the exporter reports it.

#include <cstdint>
#include <string>

namespace vx {

struct ExportProgress {
  std::int64_t framesWritten = 0;
  std::int64_t totalFrames = 0;
  std::string stage;

  double fraction() const {
    return totalFrames <= 0 ? 0 : static_cast<double>(framesWritten) / static_cast<double>(totalFrames);
  }
};

}  // namespace vx
