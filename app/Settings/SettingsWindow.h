#pragma once
// The settings window: General (where projects are kept), Voiceover (the ElevenLabs key, kept in
// the keyring) and MCP (the agent panel), 460 × 360.

#include <QWidget>
#include <memory>
#include <optional>

#include "app/Settings/SettingsState.h"
#include "appmodel/Observable.h"

class QLabel;
class QLineEdit;
class QStackedWidget;

namespace vx {

class AppModel;
class MCPPanel;
class SecretStore;
class SettingsTabBar;
class StyledButton;
class VoiceCredentials;
class VoiceKeySettings;

class SettingsWindow : public QWidget {
 public:
  // The key goes to the desktop's keyring.
  explicit SettingsWindow(AppModel& model, QWidget* parent = nullptr);
  // The key goes to `keyring`, which must outlive the window.
  SettingsWindow(AppModel& model, SecretStore& keyring, QWidget* parent = nullptr);
  ~SettingsWindow() override;

  static constexpr QSize kSize{460, 360};
  static constexpr int kInset = 16;
  static constexpr int kSpacing = 16;
  static constexpr int kPanelSpacing = 8;
  static constexpr double kCaptionPoints = 11;
  static constexpr double kValidationPoints = 10;
  static constexpr int kFieldRadius = 6;
  static constexpr int kFieldVerticalPadding = 5;
  static constexpr int kFieldHorizontalPadding = 8;

  SettingsTabBar* tabBar() const { return tabs_; }
  void showTab(int index);
  int currentTab() const;
  QLabel* projectsLabel() const { return projectsLabel_; }
  QLabel* keyCaption() const { return keyCaption_; }
  QLineEdit* keyField() const { return keyField_; }
  StyledButton* saveButton() const { return save_; }
  StyledButton* removeButton() const { return remove_; }
  // The line under the buttons; hidden while there is nothing to say.
  QLabel* validationLabel() const { return validation_; }
  MCPPanel* agentPanel() const { return agents_; }
  const std::optional<SettingsState::ValidationLine>& validation() const { return validationLine_; }

  // The gestures.
  void saveKey();
  void removeKey();

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  SettingsWindow(AppModel& model, std::unique_ptr<SecretStore> ownKeyring, SecretStore* keyring,
                 QWidget* parent);
  QWidget* makeGeneral();
  QWidget* makeVoice();
  QWidget* makeAgents();
  void syncKey();

  AppModel& model_;
  std::unique_ptr<SecretStore> ownKeyring_;
  std::unique_ptr<VoiceCredentials> credentials_;
  std::unique_ptr<VoiceKeySettings> keySettings_;
  std::optional<SettingsState::ValidationLine> validationLine_;
  SettingsTabBar* tabs_;
  QStackedWidget* pages_;
  QLabel* projectsLabel_ = nullptr;
  QLabel* keyCaption_ = nullptr;
  QLineEdit* keyField_ = nullptr;
  StyledButton* save_ = nullptr;
  StyledButton* remove_ = nullptr;
  QLabel* validation_ = nullptr;
  MCPPanel* agents_ = nullptr;
  Subscription keySubscription_;
};

}  // namespace vx
