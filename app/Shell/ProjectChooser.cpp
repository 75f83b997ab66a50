#include "app/Shell/ProjectChooser.h"

#include <QFileDialog>
#include <QVariant>

#include "app/Home/RecentProject.h"

namespace vx::ProjectChooser {

namespace {
constexpr const char* kEnteredPackage = "enteredPackage";
}  // namespace

std::unique_ptr<QFileDialog> make(QWidget* parent, const QString& folder) {
  auto dialog = std::make_unique<QFileDialog>(parent, QStringLiteral("Open Project"), folder);
  // A project is a package folder.
  dialog->setFileMode(QFileDialog::Directory);
  dialog->setOption(QFileDialog::ShowDirsOnly);
  dialog->setLabelText(QFileDialog::Accept, QStringLiteral("Open"));
  QFileDialog* shown = dialog.get();
  QObject::connect(shown, &QFileDialog::directoryEntered, shown, [shown](const QString& entered) {
    // Inside a package lie only its assets: the person meant the project itself.
    if (!RecentProject::hasPackageExtension(std::filesystem::path(entered.toStdString()).filename().string()))
      return;
    shown->setProperty(kEnteredPackage, entered);
    // QFileDialog keeps its done() to itself; QDialog offers it.
    static_cast<QDialog*>(shown)->done(QDialog::Accepted);
  });
  return dialog;
}

std::optional<std::filesystem::path> chosen(const QFileDialog& dialog) {
  if (const QVariant entered = dialog.property(kEnteredPackage); entered.isValid())
    return std::filesystem::path(entered.toString().toStdString());
  const QStringList files = dialog.selectedFiles();
  if (files.isEmpty()) return std::nullopt;
  return std::filesystem::path(files.front().toStdString());
}

}  // namespace vx::ProjectChooser
