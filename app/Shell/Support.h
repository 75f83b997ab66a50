#pragma once
// The product's web pages and the support e-mail, pre-filled with the facts a support reply
// usually needs first: the application's version and build, the system and the computer.

#include <QString>
#include <QUrl>

namespace vx::Support {

// The product site (its host a build setting) and its page "/privacy".
QUrl site();
QUrl privacy();
// The text of Vexmara's licence, the GNU GPL version 3: the system's copy, which the package's
// copyright file names (`installedLicence`), where it is a file; else the licence's own page.
inline constexpr const char* installedLicence = "/usr/share/common-licenses/GPL-3";
QUrl terms(const QString& installed = QString::fromLatin1(installedLicence));
// The support mailbox, a build setting.
QString mailbox();

struct Facts {
  QString version = QStringLiteral("?");
  QString build = QStringLiteral("?");
  // The system's name for people (PRETTY_NAME of os-release).
  QString system;
  // The computer's model, else "computer".
  QString machine = QStringLiteral("computer");
};

// This program's and this machine's facts.
Facts facts();
// The system line from the text of /etc/os-release: PRETTY_NAME, else NAME and VERSION_ID, else
// "Linux".
QString systemLine(const QString& osRelease);
// The model from the text of /sys/class/dmi/id/product_name, else "computer".
QString machineName(const QString& productName);

// The e-mail body: the separator line and the facts, in that order.
QString contactBody(const Facts& facts);
// The "mailto" URL with the subject and the body as query items; invalid when none can be formed.
QUrl contactURL(const QString& subject, const Facts& facts);
QUrl contactURL(const QString& subject);
// Hands the e-mail to the user's mail program; nothing when no URL can be formed.
void openContact(const QString& subject);

}  // namespace vx::Support
