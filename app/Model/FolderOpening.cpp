#include "app/Model/FolderOpening.h"

#include "appmodel/FileViewer.h"
#include "appmodel/Messages.h"

namespace vx::FolderOpening {

namespace {

void tell(const MainHandoff& toMain, Messages& messages, Notice notice) {
  toMain([&messages, notice = std::move(notice)] { messages.notice.set(notice); });
}

}  // namespace

Notice notOpened(const std::filesystem::path& folder) {
  return {kNotOpenedTitle, "No file manager opened it. The folder is at: " + folder.string()};
}

void openFolder(const MainHandoff& toMain, Messages& messages, const std::filesystem::path& folder) {
  if (!FileViewer::openFolder(folder)) tell(toMain, messages, notOpened(folder));
}

void reveal(const MainHandoff& toMain, Messages& messages, const std::filesystem::path& file) {
  if (!FileViewer::reveal(file)) tell(toMain, messages, notOpened(file.parent_path()));
}

}  // namespace vx::FolderOpening
