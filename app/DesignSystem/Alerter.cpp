#include "app/DesignSystem/Alerter.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QWindow>
#include <memory>

#include "app/DesignSystem/Surface.h"
#include "app/DesignSystem/Symbols.h"
#include "app/DesignSystem/Theme.h"

namespace vx {

namespace {
constexpr const char* kAnswerProperty = "alertAnswer";
constexpr int kIconSide = 40;
// The texts wrap at a readable width rather than at the buttons' width.
constexpr int kTextWidth = 360;
// Room on each side of a button's title, and its height.
constexpr int kButtonPadding = 16;
constexpr int kButtonHeight = 28;
// Keeps the keyboard with the box while it is up: it asks for it when it is first exposed, and again
// whenever another of our windows takes it (without a window manager, as the sheet under an alert
// lost the keyboard, Qt passed it on to the window under the sheet).
class KeysWithBox final : public QObject {
 public:
  explicit KeysWithBox(QWidget* box) : QObject(box), box_(box) { qApp->installEventFilter(this); }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    const QEvent::Type type = event->type();
    if (type != QEvent::Expose && type != QEvent::WindowActivate) return false;
    if (!box_->isVisible() || !box_->windowHandle() || !box_->windowHandle()->isExposed()) return false;
    if (type == QEvent::Expose && watched == box_->windowHandle() && !asked_) {
      asked_ = true;
      box_->activateWindow();
    } else if (type == QEvent::WindowActivate && watched != box_ && watched->isWidgetType() &&
               static_cast<QWidget*>(watched)->isWindow() && QApplication::activeModalWidget() == box_) {
      box_->activateWindow();
    }
    return false;
  }

 private:
  QWidget* box_;
  bool asked_ = false;
};

}  // namespace

QString MessageBoxAlerter::symbolFor(Alert::Style style) {
  // A notice tells what happened ("No speech was found", part of a recording left out), which is
  // seldom a success: it carries no check mark.
  return style == Alert::Style::warning ? QStringLiteral("exclamationmark.triangle.fill")
                                        : QStringLiteral("info.circle.fill");
}

QMessageBox* MessageBoxAlerter::makeBox(const Alert& alert, QWidget* parent) {
  auto* box = new QMessageBox(parent);
  box->setIcon(alert.style == Alert::Style::warning ? QMessageBox::Warning : QMessageBox::Information);
  // The interface's own symbols in place of the desktop theme's icons.
  const QColor tint = alert.style == Alert::Style::warning ? Theme::warning : Theme::accent;
  box->setIconPixmap(
      Symbols::icon(symbolFor(alert.style), kIconSide, tint).pixmap(QSize(kIconSide, kIconSide), 2.0));
  box->setTextFormat(Qt::PlainText);
  box->setText(alert.title);
  box->setInformativeText(alert.message);
  // The informative label does not follow the text format everywhere; names and errors stay plain.
  for (QLabel* label : box->findChildren<QLabel*>()) {
    label->setTextFormat(Qt::PlainText);
    if (label->objectName() == QStringLiteral("qt_msgbox_label"))
      label->setFont(Theme::Typography::headline());
    if (label->objectName() == QStringLiteral("qt_msgbox_label") ||
        label->objectName() == QStringLiteral("qt_msgbox_informativelabel")) {
      label->setMinimumWidth(kTextWidth);
    }
  }
  box->setWindowTitle(QStringLiteral("Vexmara"));
  for (int i = 0; i < static_cast<int>(alert.buttons.size()); ++i) {
    const QMessageBox::ButtonRole role =
        i == alert.destructiveButton
            ? QMessageBox::DestructiveRole
            : (i == alert.defaultButton ? QMessageBox::AcceptRole : QMessageBox::ActionRole);
    QPushButton* button = box->addButton(alert.buttons[static_cast<std::size_t>(i)], role);
    // The text as given: a "&" is a character, not a shortcut mark.
    button->setText(QString(alert.buttons[static_cast<std::size_t>(i)]).replace('&', QStringLiteral("&&")));
    button->setProperty(kAnswerProperty, i);
    button->setMinimumSize(button->fontMetrics().horizontalAdvance(button->text()) + 2 * kButtonPadding,
                           kButtonHeight);
    if (i == alert.defaultButton) box->setDefaultButton(button);
    if (i == alert.escapeAnswer()) box->setEscapeButton(button);
  }
  return box;
}

QMessageBox* MessageBoxAlerter::makeSheet(const Alert& alert, QWidget* window) {
  QMessageBox* box = makeBox(alert, window);
  box->setWindowModality(Qt::WindowModal);
  // An alert about a window is one of its sheets, with no frame of its own: a window manager's frame
  // would give it a minimise button that hides it while it still blocks the window. After the
  // modality, which turns a message box into a framed dialog again.
  box->setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
  // Without a frame it would melt into a sheet or a panel of the same surface under it.
  QPalette raised = box->palette();
  raised.setColor(QPalette::Window, Theme::surfaceRaised);
  box->setPalette(raised);
  new Outline(box, Theme::strokeStrong);
  return box;
}

void MessageBoxAlerter::show(const Alert& alert, QWidget* window, std::function<void(int)> done) {
  QMessageBox* box = window ? makeSheet(alert, window) : makeBox(alert, nullptr);
  box->setAttribute(Qt::WA_DeleteOnClose);
  if (!window) box->setWindowModality(Qt::ApplicationModal);
  const int escape = alert.escapeAnswer();
  auto answered = std::make_shared<bool>(false);
  QObject::connect(box, &QMessageBox::finished, box,
                   [box, escape, answered, owner = QPointer<QWidget>(window), done = std::move(done)](int) {
                     if (std::exchange(*answered, true)) return;
                     // Without a window manager the keyboard falls to the root window as the box goes, and
                     // the window's shortcuts stop until it is clicked; a window manager does the same by
                     // itself.
                     // An alert over a sheet (the export's error over the export sheet) gives it
                     // to the sheet, which holds the window.
                     QWidget* back = owner ? owner->window() : nullptr;
                     QWidget* modal = QApplication::activeModalWidget();
                     if (back && modal && modal != box && modal->isVisible() && modal->parentWidget() &&
                         modal->parentWidget()->window() == back)
                       back = modal;
                     if (back && back->isVisible()) back->activateWindow();
                     QAbstractButton* clicked = box->clickedButton();
                     const QVariant answer = clicked ? clicked->property(kAnswerProperty) : QVariant();
                     done(answer.isValid() ? answer.toInt() : escape);
                   });
  box->open();
  // Without a window manager an alert over a sheet came up without the keyboard, which stayed with
  // the window under both, so Return and Escape went nowhere.
  new KeysWithBox(box);
}

}  // namespace vx
