#pragma once
// What one camera direction did, for the line the application shows after it.

#include <cstddef>
#include <functional>
#include <map>
#include <string>

#include "core/Project/SceneLayout.h"

namespace vx {

struct CameraDirectorReport {
  int shots = 0;                           // planned shots
  int cuesWritten = 0;                     // automatic cues written
  int keptHandMade = 0;                    // hand-made cues in the project, all of them kept
  int refinedByAI = 0;                     // beats whose intent came from a labeller's label
  std::map<SceneLayout, int> sceneCounts;  // planned shots per scene
  bool hasSpeech = false;                  // some beat is spoken

  // "No shots planned", or the shots and their scenes: "3 shots · 2 face, 1 product".
  std::string summary() const;

  bool operator==(const CameraDirectorReport&) const = default;
};

}  // namespace vx

template <>
struct std::hash<vx::CameraDirectorReport> {
  std::size_t operator()(const vx::CameraDirectorReport& report) const noexcept;
};
