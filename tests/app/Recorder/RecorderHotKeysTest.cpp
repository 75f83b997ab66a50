// The recorder's global hot keys on the tests' X server, pressed with xdotool as a keyboard would:
// Ctrl+Shift+1 pauses and resumes, Ctrl+Shift+2 stops, the keypad's 1 does nothing, and a
// shortcut another client holds is reported while the other still works.

#include <spawn.h>
#include <sys/wait.h>

#include <gtest/gtest.h>

#include "appmodel/Messages.h"
#include "appmodel/RecordingRoad.h"
#include "support/TestXServer.h"
#include "tests/app/Recorder/RecorderFixture.h"

extern char** environ;

namespace vx::RecorderHotKeysTests {
namespace {

constexpr xcb_keysym_t kTwoKeysym = 0x32;

class RecorderHotKeys : public recorder_testing::RecorderFixture {
 protected:
  void SetUp() override {
    RecorderFixture::SetUp();
    VX_REQUIRE_TEST_DISPLAY();
    lock.emplace();
    openHotKeys = [this]() -> std::unique_ptr<HotKeys> {
      auto opened = HotKeys::open(std::string(testing::testDisplay()), main);
      return opened ? std::move(*opened) : nullptr;
    };
  }

  // xdotool's key command with `keys`; false when xdotool is missing.
  bool xdotool(const std::vector<std::string>& keys) {
    const std::string display = std::string("DISPLAY=") + testing::testDisplay();
    std::vector<const char*> argv = {"env", display.c_str(), "xdotool", "key"};
    for (const std::string& key : keys) argv.push_back(key.c_str());
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (::posix_spawnp(&pid, "env", nullptr, nullptr, const_cast<char* const*>(argv.data()), environ) != 0)
      return false;
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
  }

  bool stateBecomes(CaptureState state) {
    return pump([&] { return *model->recordingRoad().captureState == state; });
  }

  std::optional<testing::XServerLock> lock;
};

TEST_F(RecorderHotKeys, CtrlShiftOnePausesAndResumesAndCtrlShiftTwoStops) {
  RecorderController& c = makeRecorder();
  record();
  ASSERT_TRUE(c.hasHotKeys());
  std::vector<CaptureState> states;
  Subscription log = model->recordingRoad().captureState.subscribe(
      [&](const CaptureState& state) { states.push_back(state); });
  if (!xdotool({"ctrl+shift+KP_1", "ctrl+shift+1"})) GTEST_SKIP() << "xdotool is not installed";
  ASSERT_TRUE(stateBecomes(CaptureState::paused()));
  ASSERT_TRUE(xdotool({"ctrl+shift+1"}));
  ASSERT_TRUE(stateBecomes(CaptureState::recording()));
  // The keypad's press came first and toggled nothing.
  EXPECT_EQ(states, (std::vector<CaptureState>{CaptureState::paused(), CaptureState::recording()}));
  parts->frames(clock, 1);
  c.setConfirmsDiscard(true);
  ASSERT_TRUE(xdotool({"ctrl+shift+2"}));
  ASSERT_TRUE(
      pump([&] { return model->recordingRoad().captureState->kind() != CaptureState::Kind::recording; }));
  EXPECT_FALSE(c.confirmsDiscard());
  // Finishing or idle: the shortcuts are given back.
  EXPECT_FALSE(c.hasHotKeys());
  EXPECT_EQ(*model->messages().notice, std::nullopt);
}

TEST_F(RecorderHotKeys, AShortcutAnotherClientHoldsIsReportedAndTheOtherStillWorks) {
  testing::TestXClient other;
  auto* error = xcb_request_check(other.get(), xcb_grab_key_checked(other.get(), 1, other.root(),
                                                                    XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_SHIFT,
                                                                    other.keycodeOf(kTwoKeysym), XCB_GRAB_MODE_ASYNC,
                                                                    XCB_GRAB_MODE_ASYNC));
  ASSERT_EQ(error, nullptr);
  std::free(error);
  other.sync();

  RecorderController& c = makeRecorder();
  record();
  ASSERT_TRUE(model->messages().notice->has_value());
  EXPECT_EQ((*model->messages().notice)->title, RecorderController::kShortcutNoticeTitle);
  EXPECT_EQ((*model->messages().notice)->message,
            "The shortcut Ctrl+Shift+2 is in use by another application, so it does nothing here.");
  model->messages().notice.set(std::nullopt);
  if (!xdotool({"ctrl+shift+1"})) GTEST_SKIP() << "xdotool is not installed";
  ASSERT_TRUE(stateBecomes(CaptureState::paused()));
  // Taken again at the resume; told once a recording.
  c.togglePause();
  ASSERT_TRUE(stateBecomes(CaptureState::recording()));
  EXPECT_EQ(*model->messages().notice, std::nullopt);
}

}  // namespace
}  // namespace vx::RecorderHotKeysTests
