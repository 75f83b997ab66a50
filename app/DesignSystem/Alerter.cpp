#include "app/DesignSystem/Alerter.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QPointer>
#include <memory>

#include "app/DesignSystem/KeysWithModal.h"
#include "app/DesignSystem/SheetStack.h"
#include "app/DesignSystem/Surface.h"
#include "app/DesignSystem/Symbols.h"
#include "app/DesignSystem/Theme.h"

namespace vx {

QString MessageBoxAlerter::symbolFor(Alert::Style style) {
  // A notice tells what happened ("No speech was found", part of a recording left out), which is
  // seldom a success: it carries no check mark.
  return style == Alert::Style::warning ? QStringLiteral("exclamationmark.triangle.fill")
                                        : QStringLiteral("info.circle.fill");
}

AlertBox* MessageBoxAlerter::makeBox(const Alert& alert, QWidget* parent) {
  auto* box = new AlertBox(alert, parent, Qt::Dialog);
  new Outline(box, Theme::strokeStrong);
  return box;
}

AlertBox* MessageBoxAlerter::makeSheet(const Alert& alert, QWidget* window) {
  // An alert about a window is one of its sheets, with no frame of its own: a window manager's frame
  // would give it a minimise button that hides it while it still blocks the window.
  auto* box = new AlertBox(alert, window, Qt::Dialog | Qt::FramelessWindowHint);
  box->setWindowModality(Qt::WindowModal);
  new Outline(box, Theme::strokeStrong);
  return box;
}

void MessageBoxAlerter::show(const Alert& alert, QWidget* window, std::function<void(int)> done) {
  const std::vector<QDialog*> sheets = SheetStack::openSheets(window);
  if (!sheets.empty()) {
    switch (SheetStack::placementOf(alert)) {
      case SheetStack::Placement::replacing:
        for (QDialog* sheet : sheets) sheet->reject();
        break;
      case SheetStack::Placement::afterSheet: {
        // Asked again once the last sheet has gone; a window closed meanwhile takes the notice
        // with it to the application.
        QPointer<QWidget> owner = window;
        QDialog* last = sheets.back();
        QObject::connect(
            last, &QDialog::finished, qApp,
            [this, alert, owner, done = std::move(done)]() mutable {
              QMetaObject::invokeMethod(
                  qApp,
                  [this, alert, owner, done = std::move(done)]() mutable {
                    show(alert, owner, std::move(done));
                  },
                  Qt::QueuedConnection);
            },
            Qt::SingleShotConnection);
        return;
      }
      case SheetStack::Placement::over:
        break;
    }
  }
  AlertBox* box = window ? makeSheet(alert, window) : makeBox(alert, nullptr);
  box->setAttribute(Qt::WA_DeleteOnClose);
  if (!window) box->setWindowModality(Qt::ApplicationModal);
  auto answered = std::make_shared<bool>(false);
  QObject::connect(box, &QDialog::finished, box,
                   [box, answered, owner = QPointer<QWidget>(window), done = std::move(done)](int) {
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
                     done(box->answer());
                   });
  box->open();
  // Without a window manager an alert over a sheet came up without the keyboard, which stayed with
  // the window under both, so Return and Escape went nowhere.
  KeysWithModal::keep(box);
}

}  // namespace vx
