#pragma once
// The Auto Polish tool's panel: the header and its switches with "Run again", the last run's lines,
// the recording's health, the typing speed-up and the silence total. The switches live as long as
// the panel and start from Auto Polish's defaults.

#include <QWidget>
#include <vector>

#include "appmodel/Observable.h"
#include "core/Director/DirectorSettings.h"

class QLabel;
class QVBoxLayout;

namespace vx {

class AppModel;
class Panel;
class SpeedUpTypingPanel;
class StyledButton;
class Toggle2;

class MagicPanel : public QWidget {
 public:
  explicit MagicPanel(AppModel& model, QWidget* parent = nullptr);

  void sync();
  void setShowsOptions(bool shows);
  bool showsOptions() const { return showsOptions_; }
  const DirectorSettings& settings() const { return *settings_; }

  StyledButton* disclosureButton() const { return disclosure_; }
  StyledButton* runAgainButton() const { return runAgain_; }
  StyledButton* removeSilenceButton() const { return removeSilence_; }
  const std::vector<Toggle2*>& switches() const { return switches_; }
  Panel* lastRunPanel() const { return lastRun_; }
  Panel* healthPanel() const { return health_; }
  Panel* silencePanel() const { return silence_; }
  SpeedUpTypingPanel* typingPanel() const { return typing_; }

 private:
  void fillLines(QVBoxLayout* column, std::vector<QWidget*>& shown);

  AppModel& model_;
  std::shared_ptr<DirectorSettings> settings_;
  bool showsOptions_ = false;
  StyledButton* disclosure_ = nullptr;
  QWidget* options_ = nullptr;
  StyledButton* runAgain_ = nullptr;
  StyledButton* removeSilence_ = nullptr;
  std::vector<Toggle2*> switches_;
  Panel* lastRun_ = nullptr;
  QVBoxLayout* lastRunColumn_ = nullptr;
  std::vector<QWidget*> lastRunLines_;
  Panel* health_ = nullptr;
  QVBoxLayout* healthColumn_ = nullptr;
  std::vector<QWidget*> healthLines_;
  SpeedUpTypingPanel* typing_ = nullptr;
  Panel* silence_ = nullptr;
  QLabel* silenceText_ = nullptr;
  Subscription project_;
  Subscription report_;
};

}  // namespace vx
