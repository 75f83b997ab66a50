#pragma once
// The "Open Project" dialog: a folder chooser in which a project package opens, as a file would,
// rather than being entered like any other folder.

#include <filesystem>
#include <memory>
#include <optional>

class QFileDialog;
class QString;
class QWidget;

namespace vx::ProjectChooser {

// Configured and not yet shown, listing `folder`. Entering a package (a double click on it) accepts
// the dialog with that package.
std::unique_ptr<QFileDialog> make(QWidget* parent, const QString& folder);

// The project an accepted dialog chose; none when it chose nothing.
std::optional<std::filesystem::path> chosen(const QFileDialog& dialog);

}  // namespace vx::ProjectChooser
