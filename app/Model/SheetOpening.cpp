#include "app/Model/SheetOpening.h"

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QPointer>
#include <QTimer>

#include "app/DesignSystem/AlertBox.h"

namespace vx::SheetOpening {

namespace {

// An alert shown now over `window` (its own sheet) or over the whole application.
AlertBox* alertOver(QWidget* window) {
  for (QWidget* top : QApplication::topLevelWidgets()) {
    auto* box = qobject_cast<AlertBox*>(top);
    if (!box || !box->isVisible()) continue;
    QWidget* owner = box->parentWidget() ? box->parentWidget()->window() : nullptr;
    if (!owner || owner == window) return box;
  }
  return nullptr;
}

// `deferred`: the sheet waited for its window or an alert, which then had the keyboard.
void openWhenClear(QDialog* sheet, bool deferred);

// Waits for the window's next show, then opens the sheet after that turn: by then the window's own
// map has gone to the X server ahead of the sheet's.
class OpenAfterShow final : public QObject {
 public:
  OpenAfterShow(QWidget* window, QDialog* sheet) : QObject(sheet), window_(window), sheet_(sheet) {
    window->installEventFilter(this);
  }

  bool eventFilter(QObject* object, QEvent* event) override {
    if (object == window_ && event->type() == QEvent::Show) {
      window_->removeEventFilter(this);
      QPointer<QDialog> sheet = sheet_;
      QTimer::singleShot(0, sheet, [sheet] {
        if (sheet) openWhenClear(sheet, true);
      });
      deleteLater();
    }
    return false;
  }

 private:
  QPointer<QWidget> window_;
  QPointer<QDialog> sheet_;
};

void openWhenClear(QDialog* sheet, bool deferred) {
  QWidget* parent = sheet->parentWidget();
  QWidget* window = parent ? parent->window() : nullptr;
  if (window && !window->isVisible()) {
    new OpenAfterShow(window, sheet);
    return;
  }
  if (AlertBox* alert = alertOver(window)) {
    // Asked again once the alert has gone, after its own turn (another may come up in it).
    QPointer<QDialog> waiting = sheet;
    QObject::connect(
        alert, &QDialog::finished, sheet,
        [waiting] {
          QTimer::singleShot(0, waiting, [waiting] {
            if (waiting) openWhenClear(waiting, true);
          });
        },
        Qt::SingleShotConnection);
    return;
  }
  sheet->open();
  // The window came forward (or the alert went) with the keyboard, which the sheet now blocks: the
  // keys go to the sheet (Return, Escape, Ctrl+Q).
  if (deferred) sheet->activateWindow();
}

}  // namespace

void openOnShownWindow(QDialog* sheet) {
  if (sheet) openWhenClear(sheet, false);
}

}  // namespace vx::SheetOpening
