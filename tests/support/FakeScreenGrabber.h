#pragma once
// A screen grabber for logic tests: it records what was opened and answers each grab with the next
// frame or failure the test queued, or with an idle frame when none is queued.

#include <cstddef>
#include <deque>
#include <expected>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "platform/display/ScreenGrabber.h"

namespace vx {

class Clock;

class FakeScreenGrabber final : public ScreenGrabber {
 public:
  // Idle frames and synthetic frames are stamped on `clock`.
  explicit FakeScreenGrabber(const Clock& clock);

  std::expected<std::unique_ptr<FrameGrabber>, GrabError> open(const GrabSettings& settings) override;
  // A chosen window of the size setChosenWindow gave, or none.
  std::expected<SizeF, GrabError> choose(const GrabTarget& target) override;

  // What the next choose() answers; absent (the start): no dialog, as on X11.
  void setChosenWindow(std::optional<std::expected<SizeF, GrabError>> answer);

  // While set, open() fails with it.
  void failOpening(std::optional<GrabError> error);
  // Answers of the coming grabs, in order, shared by every opened grabber.
  void queue(std::expected<ScreenFrame, GrabError> answer);
  // A complete frame of the last opened output size filled with one BGRA colour, stamped now.
  ScreenFrame solidFrame(std::uint8_t blue, std::uint8_t green, std::uint8_t red) const;

  std::vector<GrabSettings> openedSettings() const;
  std::size_t grabCount() const;
  std::size_t pendingAnswers() const;

  // Shared with the grabbers it opened, which may outlive it.
  struct State;

 private:
  const Clock& clock_;
  std::shared_ptr<State> state_;
};

}  // namespace vx
