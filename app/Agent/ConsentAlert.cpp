#include "app/Agent/ConsentAlert.h"

#include <QAbstractButton>
#include <QDialog>
#include <QApplication>
#include <QFontMetrics>
#include <QLabel>
#include <QTextBoundaryFinder>

#include "app/DesignSystem/Alert.h"
#include "app/DesignSystem/Alerter.h"
#include "app/DesignSystem/DesktopActivation.h"
#include "app/DesignSystem/KeysWithModal.h"
#include "app/DesignSystem/SheetStack.h"

namespace vx {

namespace {
constexpr int kAllowAnswer = 0;
constexpr int kRefuseAnswer = 1;
// Points: the width the alert keeps its texts within.
constexpr int kLineWidth = 360;
constexpr const char* kQuestion = "wants to control Vexmara";
}  // namespace

ConsentAlert::~ConsentAlert() {
  if (box_) delete box_.data();
}

namespace {

// The name the question shows: the whole one where the stored one is cut.
QString shownName(const ConsentQuestion& question) {
  return QString::fromStdString(question.wholeName.empty() ? question.client : question.wholeName);
}

}  // namespace

QString ConsentAlert::message(const ConsentQuestion& question) {
  return shownName(question) + QLatin1Char(' ') + QString::fromUtf8(kQuestion);
}

QString ConsentAlert::headline(const ConsentQuestion& question, const QFont& font) {
  const QFontMetrics metrics(font);
  const QString whole = message(question);
  if (metrics.horizontalAdvance(whole) <= kLineWidth) return whole;
  // The question goes on a line of its own, under the name. Who asks for control must be read whole:
  // a name wider than a line goes on over the next ones, broken between words where it has spaces
  // and between characters where a word alone is too wide.
  const QString client = shownName(question);
  QStringList lines;
  QString line;
  QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, client);
  qsizetype from = 0;
  while (from < client.size()) {
    qsizetype to = graphemes.toNextBoundary();
    if (to < 0) to = client.size();
    const QString piece = client.mid(from, to - from);
    from = to;
    if (!line.isEmpty() && metrics.horizontalAdvance(line + piece) > kLineWidth) {
      // Back to the last space on the line, when there is one, so that words stay whole.
      const qsizetype space = line.lastIndexOf(QLatin1Char(' '));
      if (space > 0 && piece != QStringLiteral(" ")) {
        lines << line.left(space);
        line = line.mid(space + 1);
      } else {
        lines << line.trimmed();
        line.clear();
      }
    }
    if (line.isEmpty() && piece == QStringLiteral(" ")) continue;
    line += piece;
  }
  if (!line.isEmpty()) lines << line;
  lines << QString::fromUtf8(kQuestion);
  return lines.join(QLatin1Char('\n'));
}

QString ConsentAlert::informative(const ConsentQuestion& question) {
  const QString program = question.program.empty() ? QStringLiteral("an unknown program")
                                                   : QString::fromStdString(question.program);
  return QStringLiteral("Started by %1.\n\n").arg(program) + QString::fromUtf8(kInformative);
}

void ConsentAlert::ask(const ConsentQuestion& question, std::function<void(bool allowed)> answered) {
  QPointer<QWidget> window = window_ ? window_() : nullptr;
  if (window) {
    const std::vector<QDialog*> sheets = SheetStack::openSheets(window);
    if (!sheets.empty()) {
      // One alert at a time: the question comes once the sheet up there (the export's) has closed.
      waitsForSheet_ = true;
      QObject::connect(
          sheets.back(), &QDialog::finished, qApp,
          [this, question, answered = std::move(answered)]() mutable {
            QMetaObject::invokeMethod(
                qApp,
                [this, question, answered = std::move(answered)]() mutable {
                  waitsForSheet_ = false;
                  ask(question, std::move(answered));
                },
                Qt::QueuedConnection);
          },
          Qt::SingleShotConnection);
      return;
    }
  }
  Alert alert;
  alert.style = Alert::Style::informational;
  alert.title = message(question);
  alert.message = informative(question);
  alert.buttons = {QString::fromUtf8(kAllow), QString::fromUtf8(kDontAllow)};
  alert.defaultButton = kRefuseAnswer;
  alert.escapeButton = kRefuseAnswer;
  AlertBox* box = window ? MessageBoxAlerter::makeSheet(alert, window) : MessageBoxAlerter::makeBox(alert, nullptr);
  box->setText(headline(question, box->titleLabel()->font()));
  box->setAccessibleName(alert.title);
  box->setAttribute(Qt::WA_DeleteOnClose);
  box->setWindowTitle(QStringLiteral("Vexmara"));
  if (!window) {
    // In the application's own look, as the sheets are: its fill and edge, no window manager's frame.
    box->setWindowFlag(Qt::FramelessWindowHint);
    box->setWindowModality(Qt::ApplicationModal);
    box->setWindowFlag(Qt::WindowStaysOnTopHint);
  }
  QObject::connect(box, &QDialog::finished, box, [box, answered = std::move(answered)](int) {
    answered(box->clickedButton() && box->answer() == kAllowAnswer);
  });
  box_ = box;
  // In front of whatever application is active, as a question about control of the screen must be.
  box->open();
  box->raise();
  DesktopActivation::bringToFront(window ? window->window() : box);
  KeysWithModal::keep(box);
  if (QAbstractButton* refuse = box->escapeButton()) refuse->setFocus();
}

}  // namespace vx
