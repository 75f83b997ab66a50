#include "app/Agent/ConsentAlert.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QPushButton>

namespace vx {

ConsentAlert::~ConsentAlert() {
  if (box_) delete box_.data();
}

QString ConsentAlert::message(const ConsentQuestion& question) {
  return QString::fromStdString(question.client) + QStringLiteral(" wants to control Vexmara");
}

QString ConsentAlert::informative(const ConsentQuestion& question) {
  const QString program = question.program.empty() ? QStringLiteral("an unknown program")
                                                   : QString::fromStdString(question.program);
  // Rich text throughout, the path escaped, so that a path that looks like markup shows as written.
  return QStringLiteral("<p>Started by %1.</p><p>%2</p>")
      .arg(program.toHtmlEscaped(), QString::fromUtf8(kInformative).toHtmlEscaped());
}

void ConsentAlert::ask(const ConsentQuestion& question, std::function<void(bool allowed)> answered) {
  auto* box = new QMessageBox;
  box->setAttribute(Qt::WA_DeleteOnClose);
  box->setWindowTitle(QStringLiteral("Vexmara"));
  box->setTextFormat(Qt::PlainText);
  box->setText(message(question));
  box->setInformativeText(informative(question));
  box->setIcon(QMessageBox::Question);
  QPushButton* allow = box->addButton(QString::fromUtf8(kAllow), QMessageBox::AcceptRole);
  QPushButton* refuse = box->addButton(QString::fromUtf8(kDontAllow), QMessageBox::RejectRole);
  box->setDefaultButton(refuse);
  box->setEscapeButton(refuse);
  box->setWindowModality(Qt::ApplicationModal);
  box->setWindowFlag(Qt::WindowStaysOnTopHint);
  QObject::connect(box, &QMessageBox::finished, box,
                   [box, allow, answered = std::move(answered)](int) {
                     answered(box->clickedButton() == allow);
                   });
  box_ = box;
  box->open();
  box->raise();
  box->activateWindow();
  refuse->setFocus();
}

}  // namespace vx
