#pragma once
// A fault that befell a running recording: a device or the sound server gone, no room left on the
// disk, a disk that takes no more writes, or clicks and keys that cannot be read. The engine tells
// each kind once per recording, at the recorded time it happened.

namespace vx {

struct RecordingFault {
  enum class Kind {
    // The microphone's stream ended (the device went away or the sound server quit).
    microphoneLost,
    cameraLost,
    // The system-audio stream ended; the picture goes on without the computer's sound.
    systemAudioLost,
    // The system-audio stream could not start at all: the recording has none of the computer's sound.
    systemAudioUnavailable,
    // A file of the recording could not grow: the recording cannot go on.
    diskFull,
    // The input monitor could not start (no input-device access on Wayland): the recording has no
    // clicks and no keystrokes, since both come from it.
    inputUnavailable,
    // The disk turned read-only (the system does so after a disk error): the recording cannot go on.
    diskReadOnly,
    // The desktop agreed to tell where the pointer is beside the pictures but never did: the
    // pointer is drawn into them instead, and the recording has no pointer track.
    pointerDrawnIn,
  };

  Kind kind = Kind::microphoneLost;
  // Recorded seconds (without pauses) when it happened.
  double at = 0;

  // Whether the recording has to stop: nothing more can be written.
  bool endsRecording() const { return kind == Kind::diskFull || kind == Kind::diskReadOnly; }
  // Whether something that ran stopped; a stream or monitor that never started interrupted nothing.
  bool interrupts() const {
    return kind != Kind::systemAudioUnavailable && kind != Kind::inputUnavailable && kind != Kind::pointerDrawnIn;
  }

  bool operator==(const RecordingFault&) const = default;
};

}  // namespace vx
