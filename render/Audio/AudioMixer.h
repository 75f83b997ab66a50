#pragma once
// Turns the audio of a project into one composition and its volume envelopes: every clip of every
// unmuted audio track placed on the presentation clock with its trim and speed, its level shaped by
// track and clip gain, fades, ducking under the voiceover and silence over muted video, and a click
// track when the cursor settings ask for click sounds. Tracks that ask for clean-up play from
// enhanced copies. The result is rendered by `AudioMixReader` for the preview and the export.

#include <atomic>
#include <expected>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "core/Project/DemoProject.h"
#include "core/Project/ProjectPackage.h"
#include "render/Audio/AudioEnhancer.h"
#include "render/Audio/AudioMix.h"

namespace vx {

class EnhancementCoordinator;

struct AudioMixer {
  struct Result {
    AudioComposition composition;
    std::optional<AudioMix> audioMix;  // none when no input parameters were made
    bool hasAudio = false;              // exactly when audioMix is present
    bool usesSpeedChanges = false;      // some placed clip is time-scaled
  };

  DemoProject project;
  ProjectPackage package;
  // Where enhanced copies are made once; the process-wide one unless a test gives its own.
  EnhancementCoordinator* coordinator = nullptr;

  AudioMixer(DemoProject project, ProjectPackage package);

  // Builds the composition and the mix. Fails when an existing clip file or the click sound cannot
  // be read or written, or when `cancelled` is set; a missing file only leaves its clips out.
  std::expected<Result, AudioMixError> build(const std::atomic<bool>* cancelled = nullptr) const;

  // Timeline ranges under which other audio is ducked (none unless the voiceover plan ducks).
  std::vector<TimeRange> voiceoverWindows() const;
  // The fraction by which `track` drops inside a window.
  double duckAmount(const AudioTrack& track) const;
  // Timeline times of the clicks that get a click sound, rising by at least 0.09 s.
  std::vector<double> clickTimes() const;
  // Adds the click track to `composition` and gives its input parameters, or none.
  std::expected<std::optional<AudioMixInputParameters>, AudioMixError> clickTrack(AudioComposition& composition) const;

  // Whether the two documents differ in anything build() reads, so that a follower of the document
  // rebuilds the sound exactly when it would come out otherwise. Kept beside build(): a field it
  // starts reading belongs here too.
  static bool readsDiffer(const DemoProject& before, const DemoProject& after);

  // The enhancer settings a track's clean-up switches stand for.
  static AudioEnhancer::Settings enhancerSettings(const AudioTrack& track);
  // For one track, source asset name → enhanced copy name, for the copies that exist after the
  // call (made now when missing). Never fails: a copy that cannot be made is left out.
  std::map<std::string, std::string> enhancedAssets(const AudioTrack& track,
                                                    const std::atomic<bool>* cancelled = nullptr) const;

 private:
  std::expected<void, AudioMixError> place(const AudioTrack& track, const AudioClip& clip,
                                           const std::map<std::string, std::string>& copies,
                                           const std::vector<TimeRange>& muted, const std::vector<TimeRange>& windows,
                                           Result& result, std::vector<AudioMixInputParameters>& parameters) const;
};

}  // namespace vx
