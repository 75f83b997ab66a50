#include "app/Model/SheetOpening.h"

#include <QDialog>
#include <QEvent>
#include <QPointer>
#include <QTimer>

#include "app/DesignSystem/DesktopActivation.h"

namespace vx::SheetOpening {

namespace {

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
        if (!sheet) return;
        sheet->open();
        // The window came forward with the keyboard, which its sheet now blocks: the keys go to
        // the sheet (Return, Escape, Ctrl+Q).
        DesktopActivation::bringToFront(sheet);
      });
      deleteLater();
    }
    return false;
  }

 private:
  QPointer<QWidget> window_;
  QPointer<QDialog> sheet_;
};

}  // namespace

void openOnShownWindow(QDialog* sheet) {
  if (!sheet) return;
  QWidget* parent = sheet->parentWidget();
  QWidget* window = parent ? parent->window() : nullptr;
  if (!window || window->isVisible()) {
    sheet->open();
    return;
  }
  new OpenAfterShow(window, sheet);
}

}  // namespace vx::SheetOpening
