#include "app/Model/FolderOpening.h"

#include "appmodel/AppModel.h"
#include "appmodel/FileViewer.h"
#include "appmodel/Messages.h"

namespace vx::FolderOpening {

namespace {

void tell(const MainHandoff& toMain, AppModel& model, Notice notice) {
  toMain([&model, notice = std::move(notice)] { model.messages().notice.set(notice); });
}

}  // namespace

Notice notOpened(const std::filesystem::path& folder) {
  return {kNotOpenedTitle, "No file manager opened it. The folder is at: " + folder.string()};
}

void openFolder(const MainHandoff& toMain, AppModel& model, const std::filesystem::path& folder) {
  if (!FileViewer::openFolder(folder)) tell(toMain, model, notOpened(folder));
}

void reveal(const MainHandoff& toMain, AppModel& model, const std::filesystem::path& file) {
  if (!FileViewer::reveal(file)) tell(toMain, model, notOpened(file.parent_path()));
}

}  // namespace vx::FolderOpening
