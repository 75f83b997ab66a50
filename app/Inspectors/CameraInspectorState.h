#pragma once
// What the camera inspector shows: which of its sections appear, the "AI Director" panel's run
// line and last result, and the "Layout" panel's message and hint.

#include <optional>
#include <string>
#include <vector>

#include "app/Model/LabeledOption.h"
#include "core/Project/CameraDirectorStyle.h"
#include "core/Project/SceneLayout.h"

namespace vx {

struct CameraDirection;
struct DemoProject;

namespace CameraInspectorState {

struct Sections {
  bool director = false;
  bool layout = true;  // always, also without a project
  bool switching = false;
  bool bubble = false;
  bool moves = false;
  bool effects = false;
  bool operator==(const Sections&) const = default;
};

// Every section but "Layout" needs the recording's camera track.
bool hasCameraTrack(const std::optional<DemoProject>& project);
Sections sections(const std::optional<DemoProject>& project);

struct Director {
  CameraDirectorStyle style = CameraDirectorStyle::launch;
  std::string description;  // empty without a project
  bool running = false;     // a stage is present
  std::string stage;
  std::optional<double> progress;  // none: indeterminate
  std::optional<std::string> resultSummary;
  std::optional<std::string> resultNotes;  // absent when the direction had no notes
  bool operator==(const Director&) const = default;
};

Director director(const std::optional<DemoProject>& project, const std::optional<std::string>& stage,
                  const std::optional<double>& progress, const std::optional<CameraDirection>& last);

inline constexpr const char* kDirectorNote =
    "Replaces its own shots. Shots you change on the Camera lane are kept.";
inline constexpr const char* kNoCameraText =
    "This recording has no camera track. Turn on Camera before recording to use these layouts.";

std::vector<LabeledOption<CameraDirectorStyle>> styleOptions();

struct Layout {
  SceneLayout base = SceneLayout::screenOnly;
  bool showsNoCamera = true;
  // Without a camera track the panel holds its message alone: no layout to pick, no hint about one.
  bool showsTiles = false;
  std::string hint;
  bool operator==(const Layout&) const = default;
};

Layout layout(const std::optional<DemoProject>& project);
std::string layoutHint(std::size_t cues);

}  // namespace CameraInspectorState

}  // namespace vx

namespace vx::LayoutGlyph {

struct Box {
  double x = 0, y = 0, width = 0, height = 0;
  bool operator==(const Box&) const = default;
};

struct Shape {
  Box box;
  bool camera = false;  // else the screen
  bool circle = false;  // else a rounded rectangle of radius kCorner
  bool operator==(const Shape&) const = default;
};

inline constexpr double kCorner = 2;

// The 16:9 box a glyph draws in, centred in a `w` × `h` area and 8 points narrower at most.
Box box(double w, double h);
// The glyph's shapes, back to front.
std::vector<Shape> shapes(SceneLayout scene, double w, double h);

}  // namespace vx::LayoutGlyph
