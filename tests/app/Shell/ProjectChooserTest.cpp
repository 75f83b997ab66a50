// The "Open Project" dialog driven as a person drives it: a double click on a project package opens
// that project; one on any other folder goes into it.

#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QFileDialog>
#include <QTest>
#include <filesystem>
#include <fstream>

#include "app/Home/RecentProject.h"
#include "app/Shell/ProjectChooser.h"
#include "support/ScratchFolder.h"

namespace vx {
namespace {

namespace fs = std::filesystem;

// Double-clicks the entry named `name` in the dialog's list, once the listing shows it.
bool doubleClick(QFileDialog& dialog, const QString& name) {
  QAbstractItemView* view = nullptr;
  // The dialog's listing, in whichever of its two looks it shows.
  for (const char* name : {"treeView", "listView"}) {
    auto* candidate = dialog.findChild<QAbstractItemView*>(QString::fromLatin1(name));
    if (candidate && candidate->isVisible()) view = candidate;
  }
  if (!view) return false;
  QModelIndex entry;
  const bool listed = QTest::qWaitFor(
      [&] {
        const QModelIndex root = view->rootIndex();
        for (int row = 0; row < view->model()->rowCount(root); ++row) {
          const QModelIndex index = view->model()->index(row, 0, root);
          if (index.data().toString() == name) entry = index;
        }
        return entry.isValid();
      },
      10000);
  if (!listed) return false;
  view->scrollTo(entry);
  const QPoint at = view->visualRect(entry).center();
  QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, at);
  QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, at);
  return true;
}

// Seen in the editor's File menu: a double click on "Demo.recproj" went into the package and showed
// its "assets" folder, where a person expects the project to open.
TEST(ProjectChooser, ADoubleClickOnAPackageOpensItAndOnAnotherFolderGoesIn) {
  testing::ScratchFolder scratch("chooser");
  const fs::path projects = scratch.path();
  fs::create_directories(projects / "Demo.recproj" / "assets");
  std::ofstream(projects / "Demo.recproj" / "project.json") << "{}";
  fs::create_directories(projects / "Older" / "Inside.recproj");

  const auto dialog = ProjectChooser::make(nullptr, QString::fromStdString(projects.string()));
  dialog->open();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog.get()));
  ASSERT_TRUE(doubleClick(*dialog, QStringLiteral("Older")));
  ASSERT_TRUE(QTest::qWaitFor([&] {
    return fs::path(dialog->directory().absolutePath().toStdString()) == projects / "Older";
  })) << dialog->directory().absolutePath().toStdString();
  EXPECT_TRUE(dialog->isVisible()) << "a plain folder is gone into";

  ASSERT_TRUE(doubleClick(*dialog, QStringLiteral("Inside.recproj")));
  ASSERT_TRUE(QTest::qWaitFor([&] { return !dialog->isVisible(); }));
  EXPECT_EQ(dialog->result(), QDialog::Accepted);
  EXPECT_EQ(ProjectChooser::chosen(*dialog), projects / "Older" / "Inside.recproj");
}

TEST(ProjectChooser, APackageIsAFolderWithTheExtensionAfterAStem) {
  const struct {
    const char* name;
    bool isPackage;
  } cases[] = {{"Demo.recproj", true},  {"My demo 2.recproj", true}, {".recproj", false},
               {"Demo.RECPROJ", false}, {"Demo.recproj.zip", false}, {"Demo", false}};
  for (const auto& c : cases) EXPECT_EQ(RecentProject::hasPackageExtension(c.name), c.isPackage) << c.name;
}

}  // namespace
}  // namespace vx
