#pragma once
// A field that shows the label of the current choice and opens a menu of every choice, the
// current one checked. Tab brings the keyboard to it; Return or an arrow key opens the menu with
// the current choice highlighted.

#include <QWidget>

#include "app/DesignSystem/AnimatedValue.h"
#include "app/DesignSystem/Choice.h"

class QMenu;

namespace vx {

class FieldMenu : public QWidget {
 public:
  explicit FieldMenu(ChoiceModel choices, QWidget* parent = nullptr);

  template <class T>
  static FieldMenu* make(std::vector<ChoiceOption<T>> options, Binding<T> selection,
                         QWidget* parent = nullptr) {
    return new FieldMenu(makeChoice(std::move(options), std::move(selection)), parent);
  }

  static constexpr double kPadding = 9;
  static constexpr double kHeight = 26;
  static constexpr double kRadius = 6;
  static constexpr double kGap = 6;
  static constexpr double kChevronPoints = 8;

  static QColor fill(bool hovering);

  // The text the field shows: the selected option's label, or empty text.
  QString currentLabel() const { return choices_.currentLabel(); }
  // The menu as it would open now: one item per option, the selected one with the checkmark
  // symbol as its icon.
  QMenu* buildMenu(QWidget* parent) const;
  bool isHovering() const { return hovering_.isOn(); }
  // Shows a choice made elsewhere: repainted only when the label it shows is another.
  void sync();

  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void hideEvent(QHideEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void popUp(bool fromKeyboard);

  ChoiceModel choices_;
  AnimatedFlag hovering_;
  QString paintedLabel_;
};

}  // namespace vx
