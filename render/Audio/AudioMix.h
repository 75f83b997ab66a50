#pragma once
// The project's audio as data: a composition of placed pieces of audio files on the presentation
// clock, and per composition track the volume envelope the mix applies to it. The mixer builds it,
// the mix reader renders it.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "core/Util/TimeRange.h"

namespace vx {

// One piece of a file placed on the presentation clock.
struct AudioSegment {
  std::filesystem::path source;
  double sourceStart = 0;     // seconds into the file
  double sourceDuration = 0;  // seconds of the file
  double at = 0;              // presentation seconds
  double duration = 0;        // presentation seconds; ≠ sourceDuration when the piece is time-scaled
  bool operator==(const AudioSegment&) const = default;

  bool isScaled() const;
};

struct AudioCompositionTrack {
  int trackID = 0;
  std::vector<AudioSegment> segments;
  bool operator==(const AudioCompositionTrack&) const = default;
};

struct AudioComposition {
  std::vector<AudioCompositionTrack> tracks;
  bool operator==(const AudioComposition&) const = default;

  // Adds an empty track with the next identifier.
  AudioCompositionTrack& addTrack();
  // The latest end of any segment; 0 when empty.
  double duration() const;
};

// The volume envelope of one composition track. Levels are linear (1 is unity gain); before the
// first event the level is 1. Events take effect in time order (the order given for equal times):
// a set level holds until the next event, a ramp moves linearly over its range and its end level
// holds after it until the next event; an event that starts during a ramp takes over from there.
// Inside a silenced range the level is 0 whatever the events say.
struct AudioMixInputParameters {
  struct Event {
    float from = 1, to = 1;
    double start = 0, duration = 0;  // a set level has duration 0 and from = to
    bool operator==(const Event&) const = default;
  };

  int trackID = 0;
  std::vector<Event> events;
  std::vector<TimeRange> silences;
  bool operator==(const AudioMixInputParameters&) const = default;

  void setVolume(float level, double at);
  void setVolumeRamp(float from, float to, TimeRange range);
  // A ramp from 0 to 0 over `range`: silence there, the other events outside it.
  void silence(TimeRange range);

  // The level at presentation time `t`.
  float volume(double t) const;
  // The levels at `start`, `start` + `step`, … for each element of `out`, as volume() gives them.
  void fill(double start, double step, std::span<float> out) const;
};

struct AudioMix {
  std::vector<AudioMixInputParameters> inputParameters;
  bool operator==(const AudioMix&) const = default;
};

// Why a mix could not be built or rendered; the movie writer ends its export with it.
class AudioMixError {
 public:
  enum class Kind { unreadable, clickSoundUnwritable, cancelled };
  AudioMixError(Kind kind, std::string detail = {}) : kind_(kind), detail_(std::move(detail)) {}
  Kind kind() const { return kind_; }
  // "Could not read the audio file …", "The audio mix was cancelled."
  std::string message() const;
  bool operator==(const AudioMixError&) const = default;

 private:
  Kind kind_;
  std::string detail_;
};

}  // namespace vx
