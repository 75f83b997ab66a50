#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/Home/PermissionRows.h"

namespace vx::PermissionRowsTests {

using PermissionRows::FlipStep;
using PermissionRows::RowAction;
using PermissionRows::Statuses;
constexpr auto granted = PermissionStatus::granted;
constexpr auto denied = PermissionStatus::denied;
constexpr auto notDetermined = PermissionStatus::notDetermined;

TEST(PermissionRows, OnboardingRowsOfferAllowOnlyForAMicrophoneOrCameraNotAskedYet) {
  const auto none = PermissionRows::onboardingRows({});
  ASSERT_EQ(none.size(), 4u);
  EXPECT_EQ(none[0].action, RowAction::openSettings);
  EXPECT_EQ(none[1].action, RowAction::allow);
  EXPECT_EQ(none[2].action, RowAction::allow);
  EXPECT_EQ(none[3].action, RowAction::openSettings);
  for (const auto& row : none) EXPECT_FALSE(row.isGranted);
  EXPECT_FALSE(none[0].isOptional);
  EXPECT_TRUE(none[1].isOptional && none[2].isOptional && none[3].isOptional);
  EXPECT_EQ(none[1].title, "Microphone");
  EXPECT_EQ(none[1].reason, "To record your voice through the sound server.");
  EXPECT_EQ(none[0].title, "Screen");
  EXPECT_EQ(none[3].title, "Clicks and keys");

  // The probes answer granted or denied: a denied microphone goes to the settings.
  const auto probed = PermissionRows::onboardingRows({{Permission::screenRecording, granted},
                                                      {Permission::microphone, denied},
                                                      {Permission::camera, granted},
                                                      {Permission::accessibility, denied}});
  EXPECT_TRUE(probed[0].isGranted);
  EXPECT_EQ(probed[0].action, std::nullopt);
  EXPECT_EQ(probed[1].action, RowAction::openSettings);
  EXPECT_EQ(probed[2].action, std::nullopt);
  EXPECT_EQ(probed[3].action, RowAction::openSettings);
  EXPECT_EQ(PermissionRows::title(RowAction::allow), "Allow");
  EXPECT_EQ(PermissionRows::title(RowAction::openSettings), "Open Settings");
}

TEST(PermissionRows, TheFooterContinuesOnceScreenRecordingIsGrantedAndOffersARelaunchAfterTheSettings) {
  const Statuses deniedScreen = {{Permission::screenRecording, denied}};
  const Statuses grantedScreen = {{Permission::screenRecording, granted}};
  const struct {
    Statuses statuses;
    bool sent;
    PermissionRows::OnboardingFooter footer;
  } cases[] = {
      {{}, false, {false, "Continue", false}},          {deniedScreen, false, {false, "Continue", false}},
      {deniedScreen, true, {true, "Relaunch", true}},   {grantedScreen, false, {false, "Continue", true}},
      {grantedScreen, true, {false, "Continue", true}},
  };
  for (const auto& c : cases) EXPECT_EQ(PermissionRows::onboardingFooter(c.statuses, c.sent), c.footer);
}

TEST(PermissionRows, SwitchCaptionsFollowTheStatus) {
  EXPECT_EQ(PermissionRows::caption(Permission::microphone, granted),
            "On — to record your voice through the sound server.");
  EXPECT_EQ(PermissionRows::caption(Permission::camera, notDetermined), "Off — not asked yet");
  EXPECT_EQ(PermissionRows::caption(Permission::accessibility, denied), "Off — turned off in Settings");
  // A session that says why (Wayland's input devices) has its reason shown, only while denied.
  const PermissionRows::Reasons reasons{{Permission::accessibility, "needs the input group."}};
  EXPECT_EQ(PermissionRows::caption(Permission::accessibility, denied, reasons),
            "Off — needs the input group.");
  EXPECT_EQ(PermissionRows::caption(Permission::camera, denied, reasons), "Off — turned off in Settings");
  EXPECT_EQ(PermissionRows::toggleRows({{Permission::accessibility, denied}}, reasons)[3].caption,
            "Off — needs the input group.");
  EXPECT_EQ(PermissionRows::onboardingRows({{Permission::accessibility, denied}}, reasons)[3].reason,
            "needs the input group.");
  EXPECT_NE(PermissionRows::onboardingRows({{Permission::accessibility, granted}}, reasons)[3].reason,
            "needs the input group.");
  // Settings cannot install a package nor add a group: such a row offers no button, the others still do.
  const auto withReason = PermissionRows::onboardingRows(
      {{Permission::screenRecording, denied}, {Permission::accessibility, denied}},
      {{Permission::screenRecording, "no portal."}, {Permission::accessibility, "needs the input group."}});
  EXPECT_EQ(withReason[0].action, std::nullopt);
  EXPECT_EQ(withReason[3].action, std::nullopt);
  EXPECT_EQ(withReason[1].action, RowAction::allow);
  // No camera at all is no permission turned off.
  EXPECT_EQ(PermissionRows::caption(Permission::camera, denied, {}, false), "Off — no camera found");
  EXPECT_EQ(PermissionRows::caption(Permission::camera, denied, {}, true), "Off — turned off in Settings");
  EXPECT_EQ(PermissionRows::toggleRows({{Permission::camera, denied}}, {}, {Permission::camera})[2].caption,
            "Off — no camera found");

  const auto rows = PermissionRows::toggleRows({{Permission::microphone, granted}});
  ASSERT_EQ(rows.size(), 4u);
  EXPECT_EQ(rows[0].symbol, "rectangle.dashed.badge.record");
  EXPECT_TRUE(rows[0].showsRequired);
  EXPECT_FALSE(rows[1].showsRequired || rows[2].showsRequired || rows[3].showsRequired);
  EXPECT_EQ(rows[0].caption, "Off — not asked yet");
  EXPECT_FALSE(rows[0].isOn);
  EXPECT_TRUE(rows[1].isOn);
  EXPECT_EQ(rows[3].symbol, "keyboard");

  EXPECT_FALSE(PermissionRows::showsToggleRelaunch({}, false));
  EXPECT_TRUE(PermissionRows::showsToggleRelaunch({}, true));
  EXPECT_FALSE(PermissionRows::showsToggleRelaunch({{Permission::screenRecording, granted}}, true));
}

// Records every step as it is taken; requests answer when the test says.
struct RecordingActions {
  std::vector<std::string> log;
  std::vector<std::function<void()>> pending;

  PermissionRows::FlipActions actions() {
    PermissionRows::FlipActions a;
    a.request = [this](Permission p, std::function<void()> answered) {
      log.push_back("request " + std::string(displayName(p)));
      pending.push_back(std::move(answered));
    };
    a.refresh = [this] { log.push_back("refresh"); };
    a.openSettings = [this](Permission p) { log.push_back("open " + std::string(displayName(p))); };
    a.markSentToScreenRecording = [this] { log.push_back("sent"); };
    return a;
  }
  void answerAll() {
    while (!pending.empty()) {
      auto next = std::move(pending.front());
      pending.erase(pending.begin());
      next();
    }
  }
};

TEST(PermissionRows, FlipTakesTheStepsOfItsCaseInOrder) {
  using Log = std::vector<std::string>;
  const struct {
    Permission permission;
    bool on;
    PermissionStatus status;
    Log steps;
  } cases[] = {
      {Permission::camera, false, granted, {"open Camera"}},
      {Permission::screenRecording, false, denied, {"open Screen Recording"}},
      {Permission::microphone, true, notDetermined, {"request Microphone", "refresh"}},
      {Permission::camera, true, denied, {"open Camera"}},
      {Permission::camera, true, granted, {"open Camera"}},
      {Permission::accessibility, true, denied, {"request Accessibility", "refresh", "open Accessibility"}},
      {Permission::accessibility,
       true,
       notDetermined,
       {"request Accessibility", "refresh", "open Accessibility"}},
      {Permission::accessibility, true, granted, {"open Accessibility"}},
      {Permission::screenRecording,
       true,
       denied,
       {"request Screen Recording", "sent", "open Screen Recording"}},
      {Permission::screenRecording, true, granted, {"open Screen Recording"}},
  };
  for (const auto& c : cases) {
    RecordingActions recorder;
    bool done = false;
    PermissionRows::flip(c.permission, c.on, c.status, recorder.actions(), [&] { done = true; });
    // Nothing after a request happens before its answer.
    if (!recorder.pending.empty()) {
      EXPECT_FALSE(done);
      EXPECT_EQ(recorder.log.size(), 1u) << recorder.log.front();
    }
    recorder.answerAll();
    EXPECT_TRUE(done);
    EXPECT_EQ(recorder.log, c.steps) << PermissionText::title(c.permission);
  }
}

TEST(PermissionRows, OnboardingButtonsOpenTheSettingsBeforeTheyAsk) {
  RecordingActions recorder;
  PermissionRows::runSteps(PermissionRows::rowSteps(RowAction::openSettings), Permission::microphone,
                           recorder.actions());
  recorder.answerAll();
  EXPECT_EQ(recorder.log, (std::vector<std::string>{"open Microphone", "request Microphone", "refresh"}));
  RecordingActions allow;
  PermissionRows::runSteps(PermissionRows::rowSteps(RowAction::allow), Permission::camera, allow.actions());
  allow.answerAll();
  EXPECT_EQ(allow.log, (std::vector<std::string>{"request Camera", "refresh"}));
}

}  // namespace vx::PermissionRowsTests
