#pragma once
// The design system's one alert: the interface's symbol, a bold title and the message under it,
// both wrapped and never cut, and the answers as the interface's own buttons, the default on the
// right. Every alert and question of the application is one of these.

#include <QDialog>
#include <vector>

#include "app/DesignSystem/Alert.h"

class QAbstractButton;
class QLabel;

namespace vx {

class StyledButton;

class AlertBox : public QDialog {
  Q_OBJECT

 public:
  AlertBox(const Alert& alert, QWidget* parent = nullptr, Qt::WindowFlags flags = Qt::Dialog);

  static constexpr int kTextWidth = 360;
  static constexpr int kMargin = 20;
  static constexpr int kIconSide = 32;

  const Alert& alert() const { return alert_; }
  // The title as shown, which a caller may lay out itself (a name on a line of its own).
  void setText(const QString& text);
  QString text() const;
  QString informativeText() const;
  QLabel* titleLabel() const { return title_; }
  QLabel* messageLabel() const { return message_; }

  // In the alert's order.
  const std::vector<StyledButton*>& buttons() const { return buttons_; }
  QAbstractButton* defaultButton() const;
  QAbstractButton* escapeButton() const;
  // The button that closed the alert; none while it is up or when it was closed otherwise.
  QAbstractButton* clickedButton() const { return clicked_; }
  // The index of the answer given: the clicked button's, else the escape answer.
  int answer() const;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  Alert alert_;
  QLabel* title_;
  QLabel* message_;
  std::vector<StyledButton*> buttons_;
  QAbstractButton* clicked_ = nullptr;
};

}  // namespace vx
