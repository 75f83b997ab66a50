#pragma once
// The scene a directing style gives a shot of each intent.

#include "core/Director/CameraDirector/ShotIntent.h"
#include "core/Project/CameraDirectorStyle.h"
#include "core/Project/SceneLayout.h"

namespace vx {

// `speaking`: the beat of the shot is spoken; the tutorial keeps the camera over spoken screen work.
constexpr SceneLayout layout(CameraDirectorStyle style, ShotIntent intent, bool speaking) {
  using enum SceneLayout;
  switch (style) {
    case CameraDirectorStyle::launch:
      switch (intent) {
        case ShotIntent::hook:
        case ShotIntent::cta:
          return cameraOnly;
        case ShotIntent::explain:
          return overlay;
        case ShotIntent::demo:
        case ShotIntent::typing:
        case ShotIntent::idle:
          return screenOnly;
      }
      break;
    case CameraDirectorStyle::tutorial:
      switch (intent) {
        case ShotIntent::hook:
        case ShotIntent::explain:
        case ShotIntent::cta:
          return overlay;
        case ShotIntent::demo:
        case ShotIntent::typing:
          return speaking ? overlay : screenOnly;
        case ShotIntent::idle:
          return screenOnly;
      }
      break;
    case CameraDirectorStyle::talkingHead:
      switch (intent) {
        case ShotIntent::hook:
        case ShotIntent::cta:
          return cameraOnly;
        case ShotIntent::explain:
        case ShotIntent::demo:
        case ShotIntent::typing:
          return split;
        case ShotIntent::idle:
          return overlay;
      }
      break;
  }
  return screenOnly;
}

}  // namespace vx
