#include "app/Agent/ConsentAlert.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QPushButton>

#include "app/DesignSystem/Alert.h"
#include "app/DesignSystem/Alerter.h"

namespace vx {

namespace {
constexpr int kAllowAnswer = 0;
constexpr int kRefuseAnswer = 1;
}  // namespace

ConsentAlert::~ConsentAlert() {
  if (box_) delete box_.data();
}

QString ConsentAlert::message(const ConsentQuestion& question) {
  return QString::fromStdString(question.client) + QStringLiteral(" wants to control Vexmara");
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
