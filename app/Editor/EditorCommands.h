#pragma once
// The command palette's table: 47 commands over the editor's tools, the playhead, zooms, camera
// layouts and cues, camera and cursor switches, transcript tools, edits and file actions. Built
// anew whenever what it reads changes while the palette is shown; building only reads, every
// change happens when a command runs.

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/Editor/EditorCommand.h"
#include "app/Model/EditorTool.h"

namespace vx {

class AppModel;

// What the table reads and what its commands call besides the model.
struct CommandTableInputs {
  AppModel* model = nullptr;
  // The preview's playhead in presentation seconds; rows that act at the playhead convert it to
  // timeline time once, through PlayheadTime.
  double playhead = 0;
  std::function<void(EditorTool)> selectTool;
  std::function<void()> openExport;
  // The preview's frame step and its crop editor.
  std::function<void(int frames)> step;
  std::function<void()> editCrop;
  // Asks where the shared project goes, proposing `name`; nothing when the user cancels.
  std::function<std::optional<std::filesystem::path>(const std::string& name)> chooseShareFile;
};

namespace EditorCommands {

inline constexpr std::size_t kCount = 47;

std::vector<EditorCommand> table(const CommandTableInputs& inputs);

// The file name proposed for sharing a project called `projectName` (none: "Project"), with "/"
// and NUL made "-" so that the name cannot lead into another folder.
std::string shareFileName(const std::optional<std::string>& projectName);

}  // namespace EditorCommands

}  // namespace vx
