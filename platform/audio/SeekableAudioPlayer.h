#pragma once
// Playing a long piece of sound that is rendered as it plays, from any point: the editor's preview
// seeks it to the playhead, pauses and resumes it, and reads back where it is to keep it in step
// with its own clock. The sound comes block by block from a reader opened at the seek's time, so
// nothing is rendered ahead of what plays.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace vx {

class MainQueue;

// Interleaved 32-bit float blocks from one start time on.
class AudioBlockReader {
 public:
  virtual ~AudioBlockReader() = default;
  // Up to `frames` frames; empty once the sound has ended or cannot be read further.
  virtual std::vector<float> next(std::int64_t frames) = 0;
};

// Opens readers of the whole sound; `open` may be called from the player's worker thread.
class AudioBlockSource {
 public:
  virtual ~AudioBlockSource() = default;
  virtual int sampleRate() const = 0;
  virtual int channels() const = 0;
  // Seconds of sound in all.
  virtual double duration() const = 0;
  // A reader whose first block starts at `start` seconds (held to 0 … duration).
  virtual std::unique_ptr<AudioBlockReader> open(double start) = 0;
};

class SeekableAudioPlayer {
 public:
  virtual ~SeekableAudioPlayer() = default;
  // Moves to `seconds`: what was queued is dropped and the sound from there is rendered anew.
  // `completion` (when set) is posted to the main queue once the new sound is ready to play, with
  // false when a later seek superseded this one.
  virtual void seek(double seconds, std::function<void(bool finished)> completion) = 0;
  virtual void play() = 0;
  virtual void pause() = 0;
  // Seconds of the sound that have been heard: frames played less what the server still holds.
  // Not a number while it cannot be told (before the first seek has completed).
  virtual double currentTime() const = 0;
  // Whether the player can play (its stream is connected).
  virtual bool isReady() const = 0;
};

// Through libpulse to the server's default output (`server` absent: libpulse's default).
// Completions reach `mainQueue`, which must outlive the player.
std::unique_ptr<SeekableAudioPlayer> makePulseSeekableAudioPlayer(std::shared_ptr<AudioBlockSource> source,
                                                                  MainQueue& mainQueue,
                                                                  std::optional<std::string> server = std::nullopt);

}  // namespace vx
