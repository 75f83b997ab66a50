#pragma once
// The bar across the top of the editor: back to recording, the inspector toggle of a narrow
// window, the project title and save badge on the left; undo and redo and the three actions on
// the right, which fold to their symbols as a whole when their labels do not fit.

#include <QWidget>
#include <functional>
#include <vector>

#include "appmodel/Observable.h"

namespace vx {

class AppModel;
class ExportProgressItem;
class IconButton;
class ProjectTitleField;
class SaveIndicator;
class StyledButton;

class EditorToolbar : public QWidget {
 public:
  struct Actions {
    std::function<void()> back;
    std::function<void()> newRecording;
    std::function<void()> toggleInspector;
    std::function<void()> voiceover;
    std::function<void()> exportSheet;
  };

  EditorToolbar(AppModel& model, Actions actions, QWidget* parent = nullptr);

  static constexpr int kHeight = 44;
  static constexpr int kPadding = 12;
  static constexpr int kSpacing = 8;
  static constexpr int kMinimumGap = 12;
  static constexpr int kIconSide = 28;

  // The inspector toggle exists only while the inspector folds; its look follows the flag.
  void setInspectorState(bool foldsInspector, bool showsInspector);

  IconButton* backButton() const { return back_; }
  IconButton* inspectorButton() const { return inspector_; }
  ProjectTitleField* titleField() const { return title_; }
  SaveIndicator* saveIndicator() const { return save_; }
  IconButton* undoButton() const { return undo_; }
  ExportProgressItem* exportProgressItem() const { return exportItem_; }
  IconButton* redoButton() const { return redo_; }
  // The action buttons of the row on screen: new recording, voiceover, export.
  std::vector<StyledButton*> actionButtons() const;
  bool isCompact() const { return compact_; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void syncModel();
  void chooseRow();

  AppModel& model_;
  Actions actions_;
  IconButton* back_;
  IconButton* inspector_;
  ProjectTitleField* title_;
  SaveIndicator* save_;
  QWidget* history_;
  ExportProgressItem* exportItem_;
  IconButton* undo_;
  IconButton* redo_;
  QWidget* labelled_;
  QWidget* compactRow_;
  std::vector<StyledButton*> labelledButtons_;
  std::vector<StyledButton*> compactButtons_;
  bool compact_ = false;
  std::vector<Subscription> subscriptions_;
};

}  // namespace vx
