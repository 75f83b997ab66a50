#pragma once
// The recording the inspector tests and pictures work on: a minute of demo on a 2880 × 1800
// screen, with pointer movement and clicks, saved as a package and Auto Polished once open.

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "core/Project/DemoProject.h"
#include "core/Project/ProjectPackage.h"

namespace vx::testing {

inline DemoProject demoRecording(const std::string& name) {
  DemoProject p;
  p.id = UUID::random();
  p.name = name;
  p.sourceSize = {2880, 1800};
  p.canvas = {1920, 1080};
  p.export_.size = {1920, 1080};
  p.timeline.clips = {VideoClip(UUID::random(), "recording.mov", 0, 0, 18, 1, 0, false),
                      VideoClip(UUID::random(), "recording.mov", 18, 22, 24, 1, 0, false),
                      VideoClip(UUID::random(), "recording.mov", 42, 70, 18, 1, 0, false)};
  p.assetDurations = {{"recording.mov", 90}};
  p.metadata.duration = 90;
  std::vector<CursorSample> samples;
  for (int i = 0; i < 90 * 60; ++i) {
    const double t = i / 60.0;
    samples.push_back({t, {0.5 + 0.35 * std::sin(t * 0.4), 0.5 + 0.3 * std::cos(t * 0.23)}});
  }
  p.metadata.cursorSamples = samples;
  std::vector<ClickEvent> clicks;
  for (int i = 0; i < 12; ++i)
    clicks.emplace_back(UUID::random(), 3.0 + i * 6.5, UnitPoint2{0.3 + 0.04 * i, 0.6}, MouseButton::left);
  p.metadata.clicks = clicks;
  return p;
}

inline std::filesystem::path saveRecording(const DemoProject& project, const std::filesystem::path& folder) {
  const ProjectPackage package{folder / (project.name + ".recproj")};
  (void)package.createDirectories();
  (void)package.save(project);
  return package.url;
}

}  // namespace vx::testing
