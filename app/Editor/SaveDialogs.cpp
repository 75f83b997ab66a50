#include "app/Editor/SaveDialogs.h"

#include <QFileDialog>
#include <memory>

#include "app/DesignSystem/KeysWithModal.h"
#include "appmodel/AppModel.h"
#include "core/Project/XDGUserDirectory.h"

namespace vx::SaveDialogs {

namespace {

std::optional<std::filesystem::path> runSaveDialog(QWidget* parent, const QString& title, const QString& name,
                                                   const QString& filter, const QString& suffix,
                                                   const std::optional<std::filesystem::path>& folder) {
  // Asked from a sheet, the dialog takes the sheet's place on its window for as long as it is up:
  // one sheet at a time, and without a window manager nothing would tell the two apart.
  auto* sheet = qobject_cast<QDialog*>(parent);
  QWidget* owner = parent;
  if (sheet && sheet->parentWidget() && sheet->windowModality() == Qt::WindowModal) {
    owner = sheet->parentWidget()->window();
    sheet->hide();
  } else {
    sheet = nullptr;
  }
  auto dialog = std::make_unique<QFileDialog>(owner, title);
  dialog->setAcceptMode(QFileDialog::AcceptSave);
  dialog->setFileMode(QFileDialog::AnyFile);
  dialog->setNameFilter(filter);
  dialog->setDefaultSuffix(suffix);
  if (folder) dialog->setDirectory(QString::fromStdString(folder->string()));
  dialog->selectFile(name);
  const bool chosen = dialog->exec() == QDialog::Accepted && !dialog->selectedFiles().isEmpty();
  const QString file = chosen ? dialog->selectedFiles().front() : QString();
  // Gone before the sheet comes back, so that nothing of the dialog is left to take or to block
  // the keyboard the sheet is given.
  dialog.reset();
  if (sheet) {
    sheet->show();
    // Without a window manager the keyboard falls to the root window as the dialog goes: given
    // back once the sheet is on the screen again, and kept there, its Escape and Return work again.
    KeysWithModal::keep(sheet);
  } else if (parent && parent->window()->isVisible()) {
    parent->window()->activateWindow();
  }
  if (!chosen) return std::nullopt;
  return std::filesystem::path(file.toStdString());
}

}  // namespace

QString exportFilter(ExportContainer container) {
  switch (container) {
    case ExportContainer::mp4:
      return QStringLiteral("MPEG-4 movie (*.mp4)");
    case ExportContainer::mov:
      return QStringLiteral("QuickTime movie (*.mov)");
    case ExportContainer::gif:
      return QStringLiteral("GIF image (*.gif)");
  }
  return {};
}

std::optional<std::filesystem::path> videosFolder() { return XDGUserDirectory::locate("VIDEOS", "Videos"); }

std::optional<std::filesystem::path> projectsFolder() {
  std::filesystem::path folder = AppModel::projectsDirectory();
  if (folder.empty()) return videosFolder();
  return folder;
}

std::optional<std::filesystem::path> chooseExportFile(QWidget* parent, const QString& name, ExportContainer container) {
  const std::string_view ext = fileExtension(container);
  return runSaveDialog(parent, QStringLiteral("Export"), name, exportFilter(container),
                       QString::fromLatin1(ext.data(), static_cast<qsizetype>(ext.size())), projectsFolder());
}

std::optional<std::filesystem::path> chooseShareFile(QWidget* parent, const QString& name) {
  return runSaveDialog(parent, QStringLiteral("Share project as a file"), name,
                       QStringLiteral("Zip archive (*.zip)"), QStringLiteral("zip"), projectsFolder());
}

}  // namespace vx::SaveDialogs
