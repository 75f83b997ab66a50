#pragma once
// Voiceover Studio: a window-modal sheet of 820 × 580 over the editor that works on a private copy
// of the project's voiceover plan. The project changes only when a generation is applied, and the
// sheet closes only then; a failed or dropped generation leaves it open with its plan.

#include <QDialog>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/Panels/VoiceoverPanelState.h"
#include "app/Panels/VoiceoverServices.h"
#include "appmodel/Observable.h"

class QLabel;
class QLineEdit;
class QProgressBar;
class QVBoxLayout;

namespace vx {

class AppModel;
class FieldMenu;
class IconButton;
class LabeledSlider;
class SegmentRow;
class StyledButton;
class Toggle2;

class VoiceoverPanel : public QDialog {
 public:
  static constexpr int kWidth = 820;
  static constexpr int kHeight = 580;

  // Asks whether typed lines may be replaced by a new script; the system's question box unless set.
  using ReplaceQuestion = std::function<bool(QWidget* parent)>;

  VoiceoverPanel(AppModel& model, VoiceoverServices services, QWidget* parent = nullptr);
  ~VoiceoverPanel() override;

  void setReplaceQuestion(ReplaceQuestion ask) { askReplace_ = std::move(ask); }

  const VoiceoverPlan& plan() const { return *plan_; }
  VoiceoverPlan& editablePlan() { return *plan_; }
  bool isGenerating() const { return isGenerating_; }
  // A service voice's sample is being fetched.
  bool isPreviewing() const { return isPreviewing_; }
  std::vector<VoiceoverPanelState::VoiceOption> voiceOptions() const;

  // The actions, as their controls run them.
  void runAutoDirector();
  void addLine();
  void chooseVoice(const std::string& id);
  void previewVoice(const std::string& id);
  void saveKey();
  void syncToActions();
  void generate();
  // Rebuilds the rows (after a change of the list) or only re-lays them out.
  void planChanged(bool listChanged);

  StyledButton* generateButton() const { return generate_; }
  IconButton* listenButton() const { return listen_; }
  StyledButton* autoDirectorButton() const { return autoDirector_; }
  StyledButton* saveKeyButton() const { return saveKey_; }
  QLineEdit* keyField() const { return keyField_; }
  QLineEdit* productField() const { return product_; }
  QWidget* keyPrompt() const { return keyPrompt_; }
  QLabel* statusLabel() const { return status_; }
  QLabel* previewErrorLabel() const { return previewError_; }
  QLabel* systemNote() const { return systemNote_; }
  QWidget* serviceSliders() const { return serviceSliders_; }
  QLabel* costFirst() const { return costFirst_; }
  QLabel* costSecond() const { return costSecond_; }
  FieldMenu* voiceMenu() const { return voiceMenu_; }
  const std::vector<SegmentRow*>& rows() const { return rows_; }

 private:
  void load();
  void syncAll();
  void rebuildRows();

  AppModel& model_;
  VoiceoverServices services_;
  std::shared_ptr<VoiceoverPlan> plan_;
  std::shared_ptr<bool> generateCaptions_;
  bool isGenerating_ = false;
  bool isPreviewing_ = false;
  std::optional<std::string> previewError_text_;
  ReplaceQuestion askReplace_;
  std::shared_ptr<bool> alive_;

  QLineEdit* product_ = nullptr;
  StyledButton* autoDirector_ = nullptr;
  QVBoxLayout* rowsColumn_ = nullptr;
  std::vector<SegmentRow*> rows_;
  StyledButton* addLine_ = nullptr;
  FieldMenu* voiceMenu_ = nullptr;
  IconButton* listen_ = nullptr;
  QLabel* previewError_ = nullptr;
  QLabel* description_ = nullptr;
  LabeledSlider* speed_ = nullptr;
  QLabel* systemNote_ = nullptr;
  QWidget* serviceSliders_ = nullptr;
  std::vector<LabeledSlider*> sliders_;
  QWidget* keyPrompt_ = nullptr;
  QLineEdit* keyField_ = nullptr;
  StyledButton* saveKey_ = nullptr;
  QLabel* keyProblem_ = nullptr;
  std::vector<Toggle2*> toggles_;
  QLabel* costFirst_ = nullptr;
  QLabel* costSecond_ = nullptr;
  QProgressBar* progress_ = nullptr;
  QLabel* status_ = nullptr;
  StyledButton* generate_ = nullptr;
  std::vector<SystemVoices::Voice> systemVoices_;
  std::optional<std::vector<VoiceoverPanelState::VoiceOption>> shownOptions_;
  Subscription progressSub_;
  Subscription keySub_;
  Subscription voicesSub_;
  Subscription projectSub_;
};

}  // namespace vx
