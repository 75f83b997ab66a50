#pragma once
// The privacy sample's recording as a project package for the editor's tests: written once per
// test program (a ten-second 1440 × 900 movie at 10 frames a second) and copied for each test,
// with a microphone tone so that exports carry sound.

#include <filesystem>
#include <mutex>

#include "core/Project/AudioTrack.h"
#include "core/Project/DemoProject.h"
#include "core/Project/ProjectPackage.h"
#include "support/AudioFixtures.h"
#include "support/RedactionFixture.h"
#include "support/ScratchFolder.h"
#include "support/SyntheticMedia.h"

namespace vx::testing {

inline std::filesystem::path editorSamplePackage() {
  static std::once_flag once;
  static std::filesystem::path made;
  std::call_once(once, [] {
    // Removed when the test program ends.
    static const ScratchFolder scratch("editor-sample");
    const std::filesystem::path& folder = scratch.path();
    const ProjectPackage package{folder / "Privacy sample.recproj"};
    EXPECT_TRUE(package.createDirectories());
    const RedactionFixture sample;
    EXPECT_TRUE(sample.writeMovie(package.assetURL("recording.mov"), 10));
    DemoProject project = sample.project("recording.mov");
    project.name = "Privacy sample";
    writeWav(package.assetURL("microphone.wav"), {sine(10, 440, 0.4f, 48'000)}, 48'000);
    project.audioTracks = {AudioTrack(UUID::random(), AudioRole::microphone,
                                      {AudioClip(UUID::random(), "microphone.wav", 0, 0, 10, 1, 0, 0, 1)})};
    project.assetDurations = {{"recording.mov", 10}, {"microphone.wav", 10}};
    EXPECT_TRUE(package.save(project));
    made = package.url;
  });
  return made;
}

// A fresh copy of the sample package in `folder`.
inline std::filesystem::path copyOfEditorSample(const std::filesystem::path& folder) {
  const std::filesystem::path source = editorSamplePackage();
  const std::filesystem::path copy = folder / source.filename();
  std::filesystem::create_directories(folder);
  std::filesystem::copy(source, copy, std::filesystem::copy_options::recursive);
  return copy;
}

}  // namespace vx::testing
