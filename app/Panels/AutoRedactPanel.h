#pragma once
// The privacy inspector's first block: the scan for sensitive text with its progress and status,
// what to look for, the found items with their switches, and the selected item's detail.

#include <QWidget>
#include <vector>

#include "app/Panels/AutoRedactPanelState.h"
#include "appmodel/Observable.h"

class QLabel;
class QLineEdit;
class QProgressBar;
class QVBoxLayout;

namespace vx {

class AppModel;
class ElidedLabel;
class EditorPreview;
class FoundRow;
class MiniSwitch;
class Panel;
class SegmentedChoice;
class StyledButton;
class Toggle2;

class AutoRedactPanel : public QWidget {
 public:
  AutoRedactPanel(AppModel& model, EditorPreview& preview, QWidget* parent = nullptr);
  ~AutoRedactPanel() override;

  void sync();
  void commitCustomWords();

  StyledButton* scanButton() const { return scan_; }
  QWidget* progressRow() const { return progressRow_; }
  QLabel* percentLabel() const { return percent_; }
  QLabel* statusLabel() const { return status_; }
  StyledButton* optionsButton() const { return optionsToggle_; }
  QWidget* options() const { return options_; }
  QLineEdit* customWordsField() const { return words_; }
  Panel* foundPanel() const { return found_; }
  Panel* detailPanel() const { return detail_; }
  // The Found list's label texts and their row buttons, in list order.
  std::vector<ElidedLabel*> foundLabels() const;
  std::vector<QWidget*> foundRowButtons() const;
  const std::vector<FoundRow*>& foundRows() const { return foundRowWidgets_; }

 private:
  // The Found list shows `rows`, its row widgets kept and shown again with the new values.
  void showFound(const std::vector<AutoRedactPanelState::Row>& rows, const std::optional<UUID>& selected);
  void rebuildDetail(const std::optional<AutoRedactPanelState::Detail>& detail);

  // What sets the panel's height, as last measured.
  struct Measured {
    QString scanTitle;
    bool scanning = false;
    std::string status;
    bool showsOptions = false;
    std::size_t found = 0;
    std::optional<AutoRedactPanelState::Detail> detail;
    bool operator==(const Measured&) const = default;
  };

  AppModel& model_;
  EditorPreview& preview_;
  bool showsOptions_ = false;
  StyledButton* scan_ = nullptr;
  QWidget* progressRow_ = nullptr;
  QProgressBar* progress_ = nullptr;
  QLabel* percent_ = nullptr;
  QLabel* status_ = nullptr;
  StyledButton* optionsToggle_ = nullptr;
  QWidget* options_ = nullptr;
  std::vector<Toggle2*> kindToggles_;
  QLineEdit* words_ = nullptr;
  Toggle2* blur_ = nullptr;
  QVBoxLayout* stack_ = nullptr;
  Panel* found_ = nullptr;
  QVBoxLayout* foundRows_ = nullptr;
  std::vector<QWidget*> foundBlocks_;
  std::vector<FoundRow*> foundRowWidgets_;
  Panel* detail_ = nullptr;
  std::optional<AutoRedactPanelState::Detail> detailShown_;
  std::optional<Measured> measured_;
  std::vector<Subscription> subscriptions_;
};

}  // namespace vx
