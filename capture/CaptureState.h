#pragma once
// The capture engine's recording state, as the recorder bar, the menu-bar icon and agents see it.

namespace vx {

class CaptureState {
 public:
  enum class Kind { countdown, idle, recording, paused, finishing };

  // Waiting before the stream starts; `secondsLeft` is 1 or more.
  static constexpr CaptureState countdown(int secondsLeft) {
    return CaptureState(Kind::countdown, secondsLeft);
  }
  static constexpr CaptureState idle() { return CaptureState(Kind::idle); }
  static constexpr CaptureState recording() { return CaptureState(Kind::recording); }
  static constexpr CaptureState paused() { return CaptureState(Kind::paused); }
  static constexpr CaptureState finishing() { return CaptureState(Kind::finishing); }

  constexpr CaptureState() = default;

  constexpr Kind kind() const { return kind_; }
  // The countdown's seconds; 0 in every other state.
  constexpr int secondsLeft() const { return secondsLeft_; }

  constexpr bool operator==(const CaptureState&) const = default;

 private:
  constexpr explicit CaptureState(Kind kind, int secondsLeft = 0) : kind_(kind), secondsLeft_(secondsLeft) {}

  Kind kind_ = Kind::idle;
  int secondsLeft_ = 0;
};

}  // namespace vx
