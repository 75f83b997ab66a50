#include "app/Editor/FileClipboard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QUrl>

namespace vx::FileClipboard {

bool copy(const std::filesystem::path& file) {
  QClipboard* clipboard = QGuiApplication::clipboard();
  if (!clipboard) return false;
  const QUrl url = QUrl::fromLocalFile(QString::fromStdString(file.string()));
  auto* data = new QMimeData();
  data->setUrls({url});
  data->setData(QStringLiteral("x-special/gnome-copied-files"), QByteArray("copy\n") + url.toEncoded());
  clipboard->clear();
  clipboard->setMimeData(data);
  const QMimeData* held = clipboard->mimeData();
  return held && held->hasUrls() && held->urls() == QList<QUrl>{url};
}

}  // namespace vx::FileClipboard
