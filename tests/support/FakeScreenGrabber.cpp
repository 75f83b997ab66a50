#include "tests/support/FakeScreenGrabber.h"

#include <utility>

#include "platform/dispatch/Clock.h"

namespace vx {

struct FakeScreenGrabber::State {
  mutable std::mutex mutex;
  std::optional<GrabError> openFailure;
  std::deque<std::expected<ScreenFrame, GrabError>> answers;
  std::vector<GrabSettings> opened;
  std::size_t grabs = 0;
  std::optional<std::expected<SizeF, GrabError>> chosenWindow;
};

namespace {

class FakeFrameGrabber final : public FrameGrabber {
 public:
  FakeFrameGrabber(std::shared_ptr<FakeScreenGrabber::State> state, const Clock& clock)
      : state_(std::move(state)), clock_(clock) {}

  std::expected<ScreenFrame, GrabError> grab() override {
    std::scoped_lock hold(state_->mutex);
    ++state_->grabs;
    if (state_->answers.empty()) return ScreenFrame{.status = FrameStatus::idle, .hostTime = clock_.now()};
    auto answer = std::move(state_->answers.front());
    state_->answers.pop_front();
    return answer;
  }

 private:
  std::shared_ptr<FakeScreenGrabber::State> state_;
  const Clock& clock_;
};

}  // namespace

FakeScreenGrabber::FakeScreenGrabber(const Clock& clock) : clock_(clock), state_(std::make_shared<State>()) {}

std::expected<std::unique_ptr<FrameGrabber>, GrabError> FakeScreenGrabber::open(
    const GrabSettings& settings) {
  std::scoped_lock hold(state_->mutex);
  if (state_->openFailure) return std::unexpected(*state_->openFailure);
  state_->opened.push_back(settings);
  return std::make_unique<FakeFrameGrabber>(state_, clock_);
}

std::expected<SizeF, GrabError> FakeScreenGrabber::choose(const GrabTarget& target) {
  std::scoped_lock hold(state_->mutex);
  if (!std::holds_alternative<GrabTarget::ChosenWindow>(target.value) || !state_->chosenWindow)
    return std::unexpected(GrabError::targetGone());
  return *state_->chosenWindow;
}

void FakeScreenGrabber::setChosenWindow(std::optional<std::expected<SizeF, GrabError>> answer) {
  std::scoped_lock hold(state_->mutex);
  state_->chosenWindow = std::move(answer);
}

void FakeScreenGrabber::failOpening(std::optional<GrabError> error) {
  std::scoped_lock hold(state_->mutex);
  state_->openFailure = std::move(error);
}

void FakeScreenGrabber::queue(std::expected<ScreenFrame, GrabError> answer) {
  std::scoped_lock hold(state_->mutex);
  state_->answers.push_back(std::move(answer));
}

ScreenFrame FakeScreenGrabber::solidFrame(std::uint8_t blue, std::uint8_t green, std::uint8_t red) const {
  int width = 16, height = 16;
  {
    std::scoped_lock hold(state_->mutex);
    if (!state_->opened.empty()) {
      width = state_->opened.back().width;
      height = state_->opened.back().height;
    }
  }
  auto image = std::make_shared<PixelBuffer>(PixelBuffer::make(width, height));
  for (std::size_t i = 0; i + 3 < image->bytes.size(); i += 4) {
    image->bytes[i] = blue;
    image->bytes[i + 1] = green;
    image->bytes[i + 2] = red;
    image->bytes[i + 3] = 255;
  }
  return {.status = FrameStatus::complete, .image = std::move(image), .hostTime = clock_.now()};
}

std::vector<GrabSettings> FakeScreenGrabber::openedSettings() const {
  std::scoped_lock hold(state_->mutex);
  return state_->opened;
}

std::size_t FakeScreenGrabber::grabCount() const {
  std::scoped_lock hold(state_->mutex);
  return state_->grabs;
}

std::size_t FakeScreenGrabber::pendingAnswers() const {
  std::scoped_lock hold(state_->mutex);
  return state_->answers.size();
}

}  // namespace vx
