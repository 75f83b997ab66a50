#include "app/Shell/Support.h"

#include <QDesktopServices>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStringList>

#ifndef VEXMARA_SITE_HOST
#define VEXMARA_SITE_HOST "vexmara.app"
#endif
#ifndef VEXMARA_SUPPORT_MAILBOX
#define VEXMARA_SUPPORT_MAILBOX "support@vexmara.app"
#endif
#ifndef VEXMARA_VERSION
#define VEXMARA_VERSION "?"
#endif
#ifndef VEXMARA_BUILD
#define VEXMARA_BUILD "?"
#endif

namespace vx::Support {

namespace {

QUrl page(const QString& path) {
  QUrl url;
  url.setScheme(QStringLiteral("https"));
  url.setHost(QStringLiteral(VEXMARA_SITE_HOST));
  url.setPath(path);
  return url;
}

QString readSmallFile(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return {};
  return QString::fromUtf8(file.read(64 * 1024));
}

// A value of os-release: unquoted, or in single or double quotes with backslash escapes.
QString osReleaseValue(const QString& osRelease, const QString& key) {
  for (const QString& line : osRelease.split('\n')) {
    if (!line.startsWith(key + '=')) continue;
    QString value = line.mid(key.size() + 1).trimmed();
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
        value.back() == value.front()) {
      value = value.mid(1, value.size() - 2);
      value.replace(QRegularExpression(QStringLiteral(R"(\\(.))")), QStringLiteral("\\1"));
    }
    return value.trimmed();
  }
  return {};
}

}  // namespace

QUrl site() { return page(QStringLiteral("/")); }
QUrl privacy() { return page(QStringLiteral("/privacy")); }
QUrl terms(const QString& installed) {
  if (QFileInfo(installed).isFile()) return QUrl::fromLocalFile(installed);
  return QUrl(QStringLiteral("https://www.gnu.org/licenses/gpl-3.0.html"));
}
QString mailbox() { return QStringLiteral(VEXMARA_SUPPORT_MAILBOX); }

QString systemLine(const QString& osRelease) {
  const QString pretty = osReleaseValue(osRelease, QStringLiteral("PRETTY_NAME"));
  if (!pretty.isEmpty()) return pretty;
  const QString name = osReleaseValue(osRelease, QStringLiteral("NAME"));
  const QString version = osReleaseValue(osRelease, QStringLiteral("VERSION_ID"));
  if (!name.isEmpty()) return version.isEmpty() ? name : name + ' ' + version;
  return QStringLiteral("Linux");
}

QString machineName(const QString& productName) {
  const QString model = productName.section('\n', 0, 0).trimmed();
  return model.isEmpty() ? QStringLiteral("computer") : model;
}

Facts facts() {
  return {.version = QStringLiteral(VEXMARA_VERSION),
          .build = QStringLiteral(VEXMARA_BUILD),
          .system = systemLine(readSmallFile(QStringLiteral("/etc/os-release"))),
          .machine = machineName(readSmallFile(QStringLiteral("/sys/class/dmi/id/product_name")))};
}

QString contactBody(const Facts& facts) {
  return QStringLiteral("\n\n---\nPlease keep the lines below; they save a round trip.\nVexmara ") +
         facts.version + QStringLiteral(" (") + facts.build + QStringLiteral(")\n") + facts.system + '\n' +
         facts.machine;
}

QUrl contactURL(const QString& subject, const Facts& facts) {
  QUrl url;
  url.setScheme(QStringLiteral("mailto"));
  url.setPath(mailbox());
  // Each value is percent-encoded whole, so "&", "=", "+" and line breaks reach the mail program as
  // they are.
  const auto encode = [](const QString& text) { return QString::fromLatin1(QUrl::toPercentEncoding(text)); };
  url.setQuery(
      QStringLiteral("subject=") + encode(subject) + QStringLiteral("&body=") + encode(contactBody(facts)),
      QUrl::StrictMode);
  return url.isValid() ? url : QUrl();
}

QUrl contactURL(const QString& subject) { return contactURL(subject, facts()); }

void openContact(const QString& subject) {
  const QUrl url = contactURL(subject);
  if (url.isValid()) QDesktopServices::openUrl(url);
}

}  // namespace vx::Support
