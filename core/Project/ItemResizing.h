#pragma once
// Applying a drag or an edge drag of the timeline editor to one item so that it stays well formed:
// a zoom keeps room for its ramps, a caption's words travel with it, and an audio clip never
// reaches outside its file.

#include "core/Project/AudioClip.h"
#include "core/Project/AudioRole.h"
#include "core/Project/CaptionCue.h"
#include "core/Project/ZoomEvent.h"
#include "core/Util/UUID.h"

namespace vx {

struct DemoProject;

// Whether the clips of a track of this role may be moved and trimmed on their own (voiceover and
// music); the others follow the video.
constexpr bool isFreelyPlaced(AudioRole role) {
  return role == AudioRole::voiceover || role == AudioRole::music;
}

}  // namespace vx

namespace vx::ItemResizing {

// A zoom resized by hand is never shorter than this.
constexpr double kShortestZoom = 0.3;
// The share of a resized zoom that its two ramps may fill together.
constexpr double kRampRoom = 0.9;
// An audio clip is never trimmed shorter than this.
constexpr double kShortestAudioClip = 0.05;

// Puts the zoom at `start` (not before 0) for `duration` (at least 0.3 s); ramps that no longer
// fit keep their proportion and fill 90 % of it.
void resize(ZoomEvent& zoom, double start, double duration);

// Moves the cue to start at `to` (not before 0), its words by the same amount.
void move(CaptionCue& cue, double to);

// Moves and trims the clip `clip` of the first track of `role` towards `start` and `duration`: the
// file position that played at the new start stays there, and the clip begins no earlier and ends
// no later than its file. Nothing happens when the track or the clip is missing.
void trimAudioClip(DemoProject& project, const UUID& clip, AudioRole role, double start, double duration);
// The same for the clip of the track whose id is `track`, so that a second track of a role is
// trimmed as well as the first.
void trimAudioClip(DemoProject& project, const UUID& clip, const UUID& track, double start, double duration);

// The seconds of the clip's file: its stored length, else as far as the clip reaches into it.
double audioFileLength(const DemoProject& project, const AudioClip& clip);

}  // namespace vx::ItemResizing
