#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

#include "app/Agent/MCPPanel.h"
#include "app/DesignSystem/FocusRing.h"
#include "app/DesignSystem/Panel.h"
#include "app/DesignSystem/QuietLinkButton.h"
#include "app/DesignSystem/SectionLabel.h"
#include "app/DesignSystem/StyledButton.h"
#include "app/Settings/SettingsTabBar.h"
#include "app/Settings/SettingsWindow.h"
#include "appmodel/AppModelServices.h"
#include "appmodel/Messages.h"
#include "appmodel/VoiceoverJob.h"
#include "platform/secrets/SecretStore.h"
#include "support/AppModelFixture.h"
#include "support/KeyringTurn.h"
#include "support/Screenshots.h"
#include "voice/Credentials/VoiceCredentials.h"

namespace vx::SettingsWindowTests {

class Settings : public testing::AppModelFixture {
 protected:
  std::expected<std::vector<ElevenVoice>, JobFailure> account = std::vector<ElevenVoice>{};

  AppModel& makeSettingsModel(std::optional<std::filesystem::path> projects = std::nullopt) {
    AppModelServices s = services();
    if (projects) s.projectsDirectory = *projects;
    s.jobs.accountVoices = [this](const std::string&, std::stop_token) { return account; };
    return makeModel(std::move(s));
  }
  bool settleUntil(const std::function<bool()>& done) {
    return pump([&] {
      QApplication::processEvents();
      return done();
    });
  }
};

// Stores nothing anywhere: the window's behaviour without a keyring.
class NoKeyring final : public SecretStore {
 public:
  std::expected<void, SecretError> store(const SecretQuery&, const std::string&,
                                         const std::string&) override {
    return std::unexpected(SecretError(SecretError::Kind::serviceUnavailable, "no keyring"));
  }
  std::expected<std::optional<std::string>, SecretError> lookup(const SecretQuery&) override {
    return std::optional<std::string>();
  }
  std::expected<void, SecretError> clear(const SecretQuery&) override { return {}; }
};

TEST_F(Settings, ThreeTabsAndSaveWaitsForTenCharacters) {
  makeSettingsModel();
  NoKeyring keyring;
  SettingsWindow window(*model, keyring);
  window.show();
  QApplication::processEvents();
  EXPECT_EQ(window.size(), QSize(460, 360));
  ASSERT_EQ(window.tabBar()->count(), 3);
  EXPECT_TRUE(window.projectsLabel()->text().startsWith(QStringLiteral("Projects are saved to ")));
  EXPECT_TRUE(
      window.projectsLabel()->text().endsWith(QString::fromStdString(model->projectsFolder().string())));
  testing::writeShot(window, SettingsWindow::kSize, "settings-general");

  window.show();
  QTest::mouseClick(window.tabBar(), Qt::LeftButton, {}, window.tabBar()->tabRect(1).center());
  EXPECT_EQ(window.currentTab(), 1);
  EXPECT_EQ(window.keyCaption()->text(), QStringLiteral("Add your key to enable AI voiceover."));
  EXPECT_EQ(window.keyField()->echoMode(), QLineEdit::Password);
  EXPECT_EQ(window.keyField()->placeholderText(), QStringLiteral("xi-api-key"));
  EXPECT_TRUE(window.keyField()->text().isEmpty());
  EXPECT_FALSE(window.saveButton()->isEnabled());
  QTest::keyClicks(window.keyField(), QStringLiteral("123456789"));
  EXPECT_FALSE(window.saveButton()->isEnabled());
  QTest::keyClicks(window.keyField(), QStringLiteral("0"));
  EXPECT_TRUE(window.saveButton()->isEnabled());
  EXPECT_TRUE(window.removeButton()->isEnabled());
  EXPECT_FALSE(window.validationLabel()->isVisible());

  // A keyring that refuses: its sentence is the model's error, nothing else changes.
  QTest::mouseClick(window.saveButton(), Qt::LeftButton);
  EXPECT_TRUE(model->messages().errorMessage.get());
  EXPECT_FALSE(model->voiceover().elevenLabsKey.get());
  EXPECT_FALSE(window.validationLabel()->isVisible());
  EXPECT_EQ(window.keyField()->text(), QStringLiteral("1234567890"));

  // Text that cannot be a key says why, in the warning tone, and cannot be saved.
  window.keyField()->setText(QStringLiteral("sk_12345\u0007678"));
  EXPECT_FALSE(window.saveButton()->isEnabled());
  EXPECT_TRUE(window.validationLabel()->isVisible());
  EXPECT_EQ(window.validationLabel()->text(), QStringLiteral("An API key can't contain control characters."));
  EXPECT_EQ(window.validationLabel()->palette().color(QPalette::WindowText), Theme::warning);
  window.keyField()->setText(QStringLiteral("1234567890"));
  EXPECT_FALSE(window.validationLabel()->isVisible());

  // The caption follows a key set elsewhere.
  model->voiceover().elevenLabsKey.set("set by the model");
  EXPECT_EQ(window.keyCaption()->text(), QStringLiteral("A key is stored in your keyring."));
  window.keyField()->clear();
  testing::writeShot(window, SettingsWindow::kSize, "settings-voiceover");

  window.show();
  window.showTab(2);
  MCPPanel* agents = window.agentPanel();
  ASSERT_NE(agents, nullptr);
  ASSERT_NE(agents->panel()->heading(), nullptr);
  EXPECT_EQ(agents->panel()->heading()->textLabel()->text(), QStringLiteral("MCP"));
  // Each copy button shows its whole label within the window.
  window.resize(SettingsWindow::kSize);
  QApplication::processEvents();
  for (QAbstractButton* copy :
       {agents->claudeCodeButton(), agents->desktopButton(), agents->vsCodeButton()}) {
    EXPECT_GE(copy->width(), copy->sizeHint().width()) << copy->text().toStdString();
    EXPECT_LE(copy->mapTo(&window, QPoint(copy->width(), 0)).x(), window.width())
        << copy->text().toStdString();
  }
  testing::writeShot(window, SettingsWindow::kSize, "settings-mcp");
}

TEST_F(Settings, ALongProjectsPathWrapsInsideTheWindow) {
  makeSettingsModel(root / "A folder with a very long name that goes on and on" /
                    "and a second level whose name is long as well" / "Vexmara");
  NoKeyring keyring;
  SettingsWindow window(*model, keyring);
  window.show();
  QApplication::processEvents();
  EXPECT_EQ(window.width(), 460);
  EXPECT_LE(window.projectsLabel()->width(), 460);
  EXPECT_GT(window.projectsLabel()->height(), QFontMetrics(window.projectsLabel()->font()).lineSpacing());
}

TEST_F(Settings, TheDesktopsCloseKeyClosesTheWindow) {
  makeSettingsModel();
  NoKeyring keyring;
  SettingsWindow window(*model, keyring);
  window.show();
  window.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
  // From inside the key field as well: the field itself does nothing with the key.
  window.showTab(1);
  window.keyField()->setFocus();
  QTest::keyClick(window.keyField(), Qt::Key_W, Qt::ControlModifier);
  EXPECT_FALSE(window.isVisible());
}

// Every tab and the key field are reached from the keyboard: Tab to the row of tabs, the arrows
// there, Ctrl+Tab and Ctrl+Page Down/Up from anywhere in the window.
TEST_F(Settings, TheTabsAndTheKeyFieldWorkWithoutThePointer) {
  makeSettingsModel();
  NoKeyring keyring;
  SettingsWindow window(*model, keyring);
  window.show();
  window.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
  const auto press = [&](Qt::Key key, Qt::KeyboardModifiers mods = {}) {
    QWidget* focus = QApplication::focusWidget();
    QTest::keyClick(focus && focus->window() == &window ? focus : &window, key, mods);
    QApplication::processEvents();
  };
  press(Qt::Key_Tab);
  for (int i = 0; i < 10 && QApplication::focusWidget() != window.tabBar(); ++i) press(Qt::Key_Tab);
  ASSERT_EQ(QApplication::focusWidget(), window.tabBar()) << "Tab never reached the row of tabs";
  EXPECT_TRUE(FocusRing::shows(*window.tabBar()));
  press(Qt::Key_Right);
  EXPECT_EQ(window.currentTab(), 1);
  press(Qt::Key_End);
  EXPECT_EQ(window.currentTab(), 2);
  press(Qt::Key_Right);
  EXPECT_EQ(window.currentTab(), 2) << "the arrows stop at the last tab";
  press(Qt::Key_Left);
  EXPECT_EQ(window.currentTab(), 1);
  EXPECT_EQ(window.tabBar()->current(), 1);
  // On the Voiceover tab Tab goes on to the key field, and typing there fills it.
  for (int i = 0; i < 10 && QApplication::focusWidget() != window.keyField(); ++i) press(Qt::Key_Tab);
  ASSERT_EQ(QApplication::focusWidget(), window.keyField());
  QTest::keyClicks(window.keyField(), QStringLiteral("abc"));
  EXPECT_EQ(window.keyField()->text(), QStringLiteral("abc"));
  press(Qt::Key_Tab, Qt::ControlModifier);
  EXPECT_EQ(window.currentTab(), 2);
  press(Qt::Key_Tab, Qt::ControlModifier);
  EXPECT_EQ(window.currentTab(), 0) << "Ctrl+Tab goes round";
  press(Qt::Key_PageUp, Qt::ControlModifier);
  EXPECT_EQ(window.currentTab(), 2);
  press(Qt::Key_PageDown, Qt::ControlModifier);
  EXPECT_EQ(window.currentTab(), 0);
}

TEST(QuietLinkButton, TurnsToTheAccentUnderThePointer) {
  QuietLinkButton forget(QStringLiteral("Forget"), 11, Theme::textSecondary);
  EXPECT_EQ(forget.textColor(), Theme::textSecondary);
  QEnterEvent enter(QPointF(1, 1), QPointF(1, 1), QPointF(1, 1));
  QApplication::sendEvent(&forget, &enter);
  EXPECT_TRUE(forget.isHovering());
  QTest::qWait(Theme::Motion::hover().durationMs + 100);
  EXPECT_EQ(forget.textColor(), Theme::accent);
  QEvent leave(QEvent::Leave);
  QApplication::sendEvent(&forget, &leave);
  EXPECT_FALSE(forget.isHovering());
}

// Against the test script's keyring, one test at a time.
class SettingsKeyring : public Settings {
 protected:
  void SetUp() override {
    if (!testing::KeyringTurn::available()) GTEST_SKIP() << "no test keyring (scripts/test starts one)";
    turn_.emplace([this] { credentials.clear(); });
    ASSERT_TRUE(turn_->held());
  }
  void TearDown() override { turn_.reset(); }

  std::optional<testing::KeyringTurn> turn_;
  std::unique_ptr<SecretStore> store = makeLibsecretStore();
  VoiceCredentials credentials{*store};
};

TEST_F(SettingsKeyring, SaveStoresTheTrimmedKeyEvenWhenTheServiceRefusesItAndRemoveDeletesIt) {
  makeSettingsModel();
  SettingsWindow window(*model);
  window.showTab(1);
  window.show();
  account = std::unexpected(JobFailure::refused("Your ElevenLabs API key was rejected."));
  window.keyField()->setText(QStringLiteral("  sk_refused_by_the_service \n"));
  QTest::mouseClick(window.saveButton(), Qt::LeftButton);
  ASSERT_TRUE(settleUntil([&] { return window.validation().has_value(); }));
  EXPECT_EQ(window.validationLabel()->text(), QStringLiteral("That ElevenLabs API key was rejected."));
  EXPECT_EQ(window.validationLabel()->palette().color(QPalette::WindowText), Theme::warning);
  EXPECT_EQ(credentials.load(), "sk_refused_by_the_service");
  EXPECT_EQ(model->voiceover().elevenLabsKey.get(), "sk_refused_by_the_service");
  EXPECT_EQ(window.keyCaption()->text(), QStringLiteral("A key is stored in your keyring."));
  EXPECT_FALSE(model->messages().errorMessage.get());

  account = std::vector<ElevenVoice>(3);
  QTest::mouseClick(window.saveButton(), Qt::LeftButton);
  ASSERT_TRUE(
      settleUntil([&] { return window.validationLabel()->text().startsWith(QStringLiteral("Saved")); }));
  EXPECT_EQ(window.validationLabel()->text(), QStringLiteral("Saved — 3 voices available."));
  EXPECT_EQ(window.validationLabel()->palette().color(QPalette::WindowText), Theme::success);

  QTest::mouseClick(window.removeButton(), Qt::LeftButton);
  EXPECT_EQ(credentials.load(), std::nullopt);
  EXPECT_FALSE(model->voiceover().elevenLabsKey.get());
  EXPECT_FALSE(window.validationLabel()->isVisible());
  EXPECT_EQ(window.keyCaption()->text(), QStringLiteral("Add your key to enable AI voiceover."));
  EXPECT_FALSE(window.keyField()->text().isEmpty()) << "the field keeps its text";
}

}  // namespace vx::SettingsWindowTests
