#pragma once
// The save dialogs of the editor: where an export goes (one file type, starting in the projects'
// folder) and where a shared project goes. Each returns the chosen file, or nothing.

#include <QString>
#include <filesystem>
#include <optional>

#include "core/Project/ExportContainer.h"

class QWidget;

namespace vx::SaveDialogs {

// The dialog's one filter: "MPEG-4 movie (*.mp4)", "QuickTime movie (*.mov)" or "GIF image (*.gif)".
QString exportFilter(ExportContainer container);
// The user's videos folder (the home folder's "Videos" without a setting); nothing without a home.
std::optional<std::filesystem::path> videosFolder();
// Where the save dialogs open: the projects' folder ("Vexmara" in the videos folder), made when
// missing; the videos folder where it cannot be.
std::optional<std::filesystem::path> projectsFolder();

std::optional<std::filesystem::path> chooseExportFile(QWidget* parent, const QString& name, ExportContainer container);
std::optional<std::filesystem::path> chooseShareFile(QWidget* parent, const QString& name);

}  // namespace vx::SaveDialogs
