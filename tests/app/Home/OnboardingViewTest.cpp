#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QTest>

#include "app/DesignSystem/StyledButton.h"
#include "app/DesignSystem/Toggle2.h"
#include "app/Home/OnboardingView.h"
#include "app/Home/PermissionPoller.h"
#include "app/Home/PermissionToggleList.h"
#include "appmodel/PermissionReadings.h"
#include "support/AppModelFixture.h"
#include "support/Screenshots.h"

namespace vx::OnboardingViewTests {

// Every step the views take, in order; requests answer at once.
struct StepLog {
  std::vector<std::string> steps;

  PermissionRows::FlipActions actions(AppModel& model) {
    PermissionRows::FlipActions a;
    a.request = [this](Permission p, std::function<void()> answered) {
      steps.push_back("request " + std::string(displayName(p)));
      answered();
    };
    a.refresh = [this, &model] {
      steps.push_back("refresh");
      model.permissionReadings().refreshPermissions();
    };
    a.openSettings = [this](Permission p) { steps.push_back("open " + std::string(displayName(p))); };
    return a;
  }
};

class Onboarding : public testing::AppModelFixture {
 protected:
  StepLog log;
  int quits = 0;
  int relaunches = 0;

  std::unique_ptr<OnboardingView> makeSheet() {
    auto sheet = std::make_unique<OnboardingView>(*model, [] {});
    sheet->setActions({log.actions(*model), [this] { ++quits; }, [this] { ++relaunches; }});
    sheet->show();
    QApplication::processEvents();
    return sheet;
  }
};

// A permission the system says why it is missing (a Wayland desktop without its screen-sharing
// portal, input devices that cannot be read) shows that reason, not what the permission is for.
TEST_F(Onboarding, AMissingPermissionShowsTheReasonTheSystemGave) {
  statuses[Permission::screenRecording] = PermissionStatus::denied;
  statuses[Permission::accessibility] = PermissionStatus::denied;
  makeModel();
  const std::string noPortal =
      "This desktop has no screen-sharing portal (xdg-desktop-portal with a backend for the desktop), so the "
      "screen cannot be recorded.";
  model->showsOnboarding.set(true);
  auto sheet = makeSheet();
  // As a refresh of the system's statuses brings them: the reasons, then the statuses.
  model->permissionReadings().permissionReasons.set({{Permission::screenRecording, noPortal}});
  model->permissionReadings().permissionStatus.mutate([](auto&) {});
  EXPECT_EQ(sheet->rowReason(Permission::screenRecording).toStdString(), noPortal);
  // Settings cannot install the portal: no "Open Settings" beside it.
  EXPECT_EQ(sheet->rowButton(Permission::screenRecording), nullptr);
  QApplication::processEvents();
  testing::writeShot(*sheet, {OnboardingView::kWidth, sheet->sizeHint().height()},
                     "onboarding-without-portal");
  // Without a reason of the system's, what it is for.
  EXPECT_EQ(sheet->rowReason(Permission::accessibility).toStdString(),
            PermissionText::reason(Permission::accessibility));
}

TEST_F(Onboarding, ScreenRecordingLeadsThroughTheSettingsToARelaunchUntilTheProbeFindsIt) {
  statuses[Permission::screenRecording] = PermissionStatus::denied;
  makeModel();
  model->showsOnboarding.set(true);
  auto sheet = makeSheet();
  EXPECT_TRUE(sheet->poller()->isRunning());
  EXPECT_EQ(sheet->poller()->interval(), 1500);
  EXPECT_EQ(sheet->primaryButton()->text(), QStringLiteral("Continue"));
  EXPECT_FALSE(sheet->primaryButton()->isEnabled());
  EXPECT_FALSE(sheet->relaunchNote()->isVisible());
  testing::writeShot(*sheet, {OnboardingView::kWidth, sheet->sizeHint().height()}, "onboarding");
  sheet->show();

  ASSERT_NE(sheet->rowButton(Permission::screenRecording), nullptr);
  EXPECT_EQ(sheet->rowButton(Permission::screenRecording)->text(), QStringLiteral("Open Settings"));
  QTest::mouseClick(sheet->rowButton(Permission::screenRecording), Qt::LeftButton);
  EXPECT_EQ(log.steps,
            (std::vector<std::string>{"open Screen Recording", "request Screen Recording", "refresh"}));
  EXPECT_TRUE(sheet->relaunchNote()->isVisible());
  EXPECT_EQ(sheet->primaryButton()->text(), QStringLiteral("Relaunch"));
  ASSERT_TRUE(sheet->primaryButton()->isEnabled());
  QTest::mouseClick(sheet->primaryButton(), Qt::LeftButton);
  EXPECT_EQ(relaunches, 1);
  QTest::mouseClick(sheet->quitButton(), Qt::LeftButton);
  EXPECT_EQ(quits, 1);

  // The user allowed it meanwhile; the next poll finds it.
  statuses[Permission::screenRecording] = PermissionStatus::granted;
  model->permissionReadings().refreshPermissions();
  EXPECT_FALSE(sheet->relaunchNote()->isVisible());
  EXPECT_EQ(sheet->rowButton(Permission::screenRecording), nullptr);
  EXPECT_EQ(sheet->primaryButton()->text(), QStringLiteral("Continue"));
  ASSERT_TRUE(sheet->primaryButton()->isEnabled());
  QTest::mouseClick(sheet->primaryButton(), Qt::LeftButton);
  EXPECT_FALSE(model->showsOnboarding.get());
  EXPECT_EQ(relaunches, 1);
}

// In its sheet, as the main window shows it: Return continues once that may be done, never quits;
// Return on a button that has the keyboard presses that one.
TEST_F(Onboarding, ReturnInTheSheetContinuesAndNeverQuits) {
  statuses[Permission::screenRecording] = PermissionStatus::denied;
  makeModel();
  model->showsOnboarding.set(true);
  QDialog dialog;
  auto* sheet = new OnboardingView(
      *model, [] {}, &dialog);
  sheet->setActions({log.actions(*model), [this] { ++quits; }, [this] { ++relaunches; }});
  dialog.show();
  QApplication::processEvents();
  EXPECT_TRUE(sheet->primaryButton()->isDefault());
  EXPECT_FALSE(sheet->quitButton()->isDefault());

  dialog.setFocus();
  QTest::keyClick(&dialog, Qt::Key_Return);
  EXPECT_TRUE(model->showsOnboarding.get()) << "Return continued without screen recording";
  EXPECT_EQ(quits, 0);
  sheet->quitButton()->setFocus(Qt::TabFocusReason);
  QTest::keyClick(sheet->quitButton(), Qt::Key_Return);
  EXPECT_EQ(quits, 1);

  statuses[Permission::screenRecording] = PermissionStatus::granted;
  model->permissionReadings().refreshPermissions();
  ASSERT_TRUE(sheet->primaryButton()->isEnabled());
  dialog.setFocus();
  QTest::keyClick(&dialog, Qt::Key_Return);
  EXPECT_FALSE(model->showsOnboarding.get());
  EXPECT_EQ(quits, 1);
}

TEST_F(Onboarding, ACameraRowNeverAsksForARelaunch) {
  statuses[Permission::screenRecording] = PermissionStatus::denied;
  statuses[Permission::camera] = PermissionStatus::denied;
  makeModel();
  auto sheet = makeSheet();
  ASSERT_NE(sheet->rowButton(Permission::camera), nullptr);
  EXPECT_EQ(sheet->rowButton(Permission::camera)->text(), QStringLiteral("Open Settings"));
  QTest::mouseClick(sheet->rowButton(Permission::camera), Qt::LeftButton);
  EXPECT_EQ(log.steps, (std::vector<std::string>{"open Camera", "request Camera", "refresh"}));
  EXPECT_FALSE(sheet->sentToScreenRecording());
  EXPECT_FALSE(sheet->relaunchNote()->isVisible());
  EXPECT_EQ(sheet->rowButton(Permission::microphone), nullptr) << "granted by the fixture";
  sheet->hide();
  EXPECT_FALSE(sheet->poller()->isRunning());
}

TEST_F(Onboarding, TheSwitchListShowsStatusesAndSendsToTheSettings) {
  statuses[Permission::screenRecording] = PermissionStatus::denied;
  makeModel();
  PermissionToggleList list(model->permissionReadings(), [] {});
  int relaunched = 0;
  list.setActions(log.actions(*model));
  list.setRelaunch([&] { ++relaunched; });
  list.resize(320, 240);
  list.show();
  QApplication::processEvents();
  EXPECT_EQ(list.caption(Permission::microphone)->text(),
            QStringLiteral("On — to record your voice through the sound server."));
  EXPECT_EQ(list.caption(Permission::camera)->text(), QStringLiteral("Off — turned off in Settings"));
  EXPECT_TRUE(list.toggle(Permission::microphone)->isOn());
  EXPECT_FALSE(list.relaunchBanner()->isVisible());

  // Turning on a denied camera sends to its settings, and the switch goes on showing the status.
  QTest::mouseClick(list.toggle(Permission::camera), Qt::LeftButton);
  EXPECT_EQ(log.steps, std::vector<std::string>{"open Camera"});
  EXPECT_FALSE(list.toggle(Permission::camera)->isOn());

  log.steps.clear();
  QTest::mouseClick(list.toggle(Permission::screenRecording), Qt::LeftButton);
  EXPECT_EQ(log.steps, (std::vector<std::string>{"request Screen Recording", "open Screen Recording"}));
  EXPECT_TRUE(list.relaunchBanner()->isVisible());
  QTest::mouseClick(list.relaunchButton(), Qt::LeftButton);
  EXPECT_EQ(relaunched, 1);
  statuses[Permission::screenRecording] = PermissionStatus::granted;
  model->permissionReadings().refreshPermissions();
  EXPECT_FALSE(list.relaunchBanner()->isVisible());
  EXPECT_TRUE(list.toggle(Permission::screenRecording)->isOn());
}

}  // namespace vx::OnboardingViewTests
