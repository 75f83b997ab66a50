#pragma once
// The switches of Auto Polish: which of its passes run, and how its zooms behave.

#include <cstddef>
#include <functional>

#include "core/Util/JSONCoding.h"

namespace vx {

struct DirectorSettings {
  bool smartZoom = true;
  bool cursorSmoothing = true;
  bool clickHighlights = true;
  // Of the automatic zooms only.
  bool motionBlur = true;
  bool audioEnhancement = true;
  bool removeSilence = false;
  // Screen style and default background.
  bool background = true;
  bool cameraPositioning = true;
  bool captions = false;
  bool keystrokeOverlays = false;
  bool zoomFollowsCursor = true;

  // The switches of a fresh recording's Auto Polish; made once, never changed.
  static const DirectorSettings& defaults();

  // Every key is optional and takes its default, so `{}` reads as the defaults.
  static DirectorSettings decode(const JSONReader& r);
  void encode(JSONWriter& w) const;
  bool operator==(const DirectorSettings&) const = default;
};

}  // namespace vx

template <>
struct std::hash<vx::DirectorSettings> {
  std::size_t operator()(const vx::DirectorSettings& settings) const noexcept;
};
