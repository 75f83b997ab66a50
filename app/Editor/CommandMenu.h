#pragma once
// The command palette: a search field over the enabled commands that the query finds. Arrows move
// the highlight, Return or a click runs a command and closes the palette, Escape closes it.

#include <QWidget>
#include <functional>
#include <vector>

#include "app/Editor/CommandMenuState.h"

class QLabel;
class QLineEdit;
class QScrollArea;
class QVBoxLayout;

namespace vx {

class CommandMenu : public QWidget {
 public:
  CommandMenu(std::vector<EditorCommand> commands, std::function<void()> dismiss, QWidget* parent = nullptr);

  static constexpr int kWidth = 480;
  static constexpr int kSearchHeight = 44;
  static constexpr int kRowHeight = 30;
  static constexpr int kListMaxHeight = 340;
  static constexpr int kListPadding = 4;
  static constexpr int kHorizontalPadding = 14;
  static constexpr double kRadius = 8;

  // The table rebuilt while the palette is shown.
  void setCommands(std::vector<EditorCommand> commands);

  const CommandMenuState& state() const { return state_; }
  QLineEdit* searchField() const { return field_; }
  // The row widgets of the results, in order, and the text shown when nothing matches.
  std::vector<QWidget*> rows() const { return rows_; }
  QLabel* emptyLabel() const { return empty_; }
  QLabel* shortcutLabel() const { return shortcut_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  void rebuildRows();
  void syncHighlight();
  void runAt(int index);

  CommandMenuState state_;
  std::function<void()> dismiss_;
  QLineEdit* field_;
  QScrollArea* scroll_;
  QWidget* list_;
  QVBoxLayout* listLayout_;
  QLabel* empty_;
  QLabel* shortcut_ = nullptr;
  std::vector<QWidget*> rows_;
};

}  // namespace vx
