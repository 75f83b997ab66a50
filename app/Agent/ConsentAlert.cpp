#include "app/Agent/ConsentAlert.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFontMetrics>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>

#include "app/DesignSystem/Alert.h"
#include "app/DesignSystem/Alerter.h"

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

QString ConsentAlert::message(const ConsentQuestion& question) {
  return QString::fromStdString(question.client) + QLatin1Char(' ') + QString::fromUtf8(kQuestion);
}

QString ConsentAlert::headline(const ConsentQuestion& question, const QFont& font) {
  const QFontMetrics metrics(font);
  const QString whole = message(question);
  if (metrics.horizontalAdvance(whole) <= kLineWidth) return whole;
  // The question goes on a line of its own, under the name; a name wider than a line loses its
  // middle, where two similar names differ least.
  const QString name =
      metrics.elidedText(QString::fromStdString(question.client), Qt::ElideMiddle, kLineWidth);
  return name + QLatin1Char('\n') + QString::fromUtf8(kQuestion);
}

QString ConsentAlert::informative(const ConsentQuestion& question) {
  const QString program = question.program.empty() ? QStringLiteral("an unknown program")
                                                   : QString::fromStdString(question.program);
  return QStringLiteral("Started by %1.\n\n").arg(program) + QString::fromUtf8(kInformative);
}

void ConsentAlert::ask(const ConsentQuestion& question, std::function<void(bool allowed)> answered) {
  Alert alert;
  alert.style = Alert::Style::informational;
  alert.title = message(question);
  alert.message = informative(question);
  alert.buttons = {QString::fromUtf8(kAllow), QString::fromUtf8(kDontAllow)};
  alert.defaultButton = kRefuseAnswer;
  alert.escapeButton = kRefuseAnswer;
  QMessageBox* box = MessageBoxAlerter::makeBox(alert, nullptr);
  if (auto* label = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"))) {
    box->setText(headline(question, label->font()));
    box->setAccessibleName(alert.title);
  }
  box->setAttribute(Qt::WA_DeleteOnClose);
  box->setWindowTitle(QStringLiteral("Vexmara"));
  box->setWindowModality(Qt::ApplicationModal);
  box->setWindowFlag(Qt::WindowStaysOnTopHint);
  QObject::connect(box, &QMessageBox::finished, box, [box, answered = std::move(answered)](int) {
    QAbstractButton* clicked = box->clickedButton();
    answered(clicked && clicked->property("alertAnswer").toInt() == kAllowAnswer);
  });
  box_ = box;
  // In front of whatever application is active, as a question about control of the screen must be.
  box->open();
  box->raise();
  box->activateWindow();
  if (QAbstractButton* refuse = box->escapeButton()) refuse->setFocus();
}

}  // namespace vx
