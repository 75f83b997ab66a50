#include "app/Inspectors/BackgroundImport.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <atomic>

#include <QApplication>
#include <QDragEnterEvent>
#include <QMimeData>
#include <QUrl>

#include "app/Inspectors/AdaptiveGrid.h"
#include "app/Inspectors/CanvasBackgroundSection.h"
#include "app/Inspectors/ThumbnailPool.h"
#include "appmodel/Messages.h"
#include "appmodel/OpenDocument.h"
#include "core/Util/AtomicFile.h"
#include "platform/dispatch/ThreadPriority.h"
#include "platform/image/ImageError.h"
#include "support/AppModelFixture.h"
#include "tests/app/Inspectors/InspectorFakes.h"

namespace vx::background_import_tests {

using testing::AppModelFixture;

class BackgroundImports : public AppModelFixture {
 protected:
  std::filesystem::path inbox() const { return root / "inbox"; }
  const DemoProject& project() const { return model->document().project->value(); }
  std::optional<std::string> imageName() const {
    if (const auto* image = std::get_if<BackgroundStyle::Image>(&project().background.value))
      return image->assetName;
    return std::nullopt;
  }
  // Imports through the worker and waits for the result on the main queue.
  void importAndWait(const std::filesystem::path& file) {
    bool done = false;
    BackgroundImport::start(*model, file, [&] { done = true; });
    ASSERT_TRUE(pump([&] { return done; }));
  }
};

TEST_F(BackgroundImports, DropsTakeOnlyRegularPicturesAndReportTheRest) {
  AppModel& m = modelWithProject();
  std::filesystem::create_directories(inbox() / "folder.png");
  const auto fifo = inbox() / "pipe.png";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  ASSERT_TRUE(AtomicFile::write(inbox() / "notes.png", "not a picture"));
  const auto png = testing::writePicture(inbox() / "sunset.png", {64, 40}, Qt::darkMagenta);

  testing::FakeImagePanel images;
  ThumbnailPool pool(m.mainHandoff());
  CanvasBackgroundSection panel(m, images, pool);
  struct Case {
    std::filesystem::path file;
    bool applies;
  };
  for (const Case& c : {Case{fifo, false}, Case{inbox() / "folder.png", false},
                        Case{inbox() / "notes.png", false}, Case{png, true}}) {
    m.messages().errorMessage.set(std::nullopt);
    QMimeData drop;
    // A second file rides along; only the first counts.
    drop.setUrls({QUrl::fromLocalFile(QString::fromStdString(c.file.string())),
                  QUrl::fromLocalFile(QString::fromStdString(png.string()))});
    ASSERT_TRUE(panel.loadDropped(drop));
    ASSERT_TRUE(pump([&] { return m.messages().errorMessage->has_value() || imageName().has_value(); }))
        << c.file;
    EXPECT_EQ(imageName().has_value(), c.applies) << c.file;
    EXPECT_EQ(m.messages().errorMessage->has_value(), !c.applies) << c.file;
  }
  EXPECT_EQ(*imageName(), "background-sunset.png");
  EXPECT_TRUE(std::filesystem::exists(
      ProjectPackage{model->document().package->value().url}.assetURL("background-sunset.png")));
  panel.sync();
  EXPECT_TRUE(panel.showsCurrentImage());
  EXPECT_EQ(panel.currentImageName(), QStringLiteral("background-sunset.png"));

  QMimeData nothing;
  EXPECT_FALSE(panel.loadDropped(nothing));

  // A file dragged over the zone lights it until it leaves.
  QMimeData file;
  file.setUrls({QUrl::fromLocalFile(QString::fromStdString(png.string()))});
  QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &file, Qt::LeftButton, {});
  QApplication::sendEvent(panel.dropZone(), &enter);
  EXPECT_TRUE(enter.isAccepted());
  EXPECT_TRUE(panel.isDropTargeted());
  QDragLeaveEvent leave;
  QApplication::sendEvent(panel.dropZone(), &leave);
  EXPECT_FALSE(panel.isDropTargeted());
}

TEST_F(BackgroundImports, TheMessagesAreThePictureErrors) {
  AppModel& m = modelWithProject();
  const auto package = *m.document().package.get();
  std::filesystem::create_directories(inbox() / "folder.jpg");
  EXPECT_EQ(BackgroundImport::prepare(package, inbox() / "folder.jpg").error(),
            ImageError(ImageError::Kind::unreadable, "not a regular file").message());
  ASSERT_TRUE(AtomicFile::write(inbox() / "text.jpg", "plain words"));
  EXPECT_EQ(BackgroundImport::prepare(package, inbox() / "text.jpg").error(),
            ImageError(ImageError::Kind::unsupportedFormat).message());
  EXPECT_FALSE(BackgroundImport::prepare(package, inbox() / "missing.jpg"));
  // A JPEG whose frame header claims 60,000 × 60,000 pixels is refused before any pixel is decoded.
  const auto small = testing::writePicture(inbox() / "small.jpg", {16, 16}, Qt::gray);
  std::string bytes = AtomicFile::read(small).value_or("");
  const std::size_t frame = bytes.find("\xFF\xC0");
  ASSERT_NE(frame, std::string::npos);
  for (std::size_t at : {frame + 5, frame + 7}) {
    bytes[at] = static_cast<char>(0xEA);
    bytes[at + 1] = static_cast<char>(0x60);
  }
  ASSERT_TRUE(AtomicFile::write(inbox() / "huge.jpg", bytes));
  EXPECT_EQ(BackgroundImport::prepare(package, inbox() / "huge.jpg").error(),
            ImageError(ImageError::Kind::tooLarge).message());
  EXPECT_TRUE(std::filesystem::is_empty(package.assetsURL()));
}

TEST_F(BackgroundImports, AProjectOpenedBeforeTheCopyEndsReceivesNoEdit) {
  AppModel& m = modelWithProject("First");
  const auto png = testing::writePicture(inbox() / "beach.png", {32, 32}, Qt::yellow);
  const auto ticket = *m.document().openProjectTicket();
  const auto prepared = BackgroundImport::prepare(*m.document().package.get(), png);
  ASSERT_TRUE(prepared);
  open(makePackage("Second", root / "Projects"));
  ASSERT_EQ(project().name, "Second");
  const auto before = project().background;
  EXPECT_FALSE(BackgroundImport::apply(m, ticket, prepared));
  EXPECT_EQ(project().background, before);
  EXPECT_TRUE(m.document().undoStack->empty());
  EXPECT_FALSE(m.messages().errorMessage->has_value());
}

TEST_F(BackgroundImports, TwoPicturesOfOneNameBothStayAndUndoShowsTheFirst) {
  AppModel& m = modelWithProject();
  const auto first = testing::writePicture(inbox() / "a" / "beach.jpg", {64, 48}, Qt::red);
  const auto second = testing::writePicture(inbox() / "b" / "beach.jpg", {64, 48}, Qt::blue);
  importAndWait(first);
  ASSERT_EQ(imageName(), "background-beach.jpg");
  importAndWait(second);
  ASSERT_EQ(imageName(), "background-beach-2.jpg");
  m.document().undo();
  ASSERT_EQ(imageName(), "background-beach.jpg");
  const ProjectPackage package = *m.document().package.get();
  EXPECT_EQ(AtomicFile::read(package.assetURL("background-beach.jpg")), AtomicFile::read(first));
  EXPECT_EQ(AtomicFile::read(package.assetURL("background-beach-2.jpg")), AtomicFile::read(second));
  // The same picture again reuses its name: no new file and no step.
  const std::size_t steps = m.document().undoStack->size();
  importAndWait(first);
  EXPECT_EQ(imageName(), "background-beach.jpg");
  EXPECT_EQ(m.document().undoStack->size(), steps);
}

TEST_F(BackgroundImports, TheOpenPanelImportsTheChosenFileAndACancelDoesNothing) {
  AppModel& m = modelWithProject();
  testing::FakeImagePanel images;
  ThumbnailPool pool(m.mainHandoff());
  CanvasBackgroundSection panel(m, images, pool);
  panel.chooseImage();
  EXPECT_EQ(images.asked, 1);
  images.answer = testing::writePicture(inbox() / "hills.png", {40, 30}, Qt::green);
  panel.chooseImage();
  ASSERT_TRUE(pump([&] { return imageName().has_value(); }));
  EXPECT_EQ(imageName(), "background-hills.png");
}

// Thumbnails decode below the main thread's priority, so that a scrub's decodes and pictures come
// first on a busy processor.
TEST_F(BackgroundImports, ThumbnailsDecodeAtALowerPriority) {
  AppModel& m = modelWithProject();
  std::atomic<int> nice = -100;
  ThumbnailPool pool(m.mainHandoff(), [&](const std::filesystem::path&) -> std::optional<PixelBuffer> {
    nice = ThreadPriority::callingThreadNice();
    return PixelBuffer::make(2, 2);
  });
  bool done = false;
  auto owner = std::make_shared<int>(0);
  pool.request(inbox() / "any.png", owner, [&](std::optional<PixelBuffer>) { done = true; });
  ASSERT_TRUE(pump([&] { return done; }));
  EXPECT_EQ(nice.load(), std::min(ThreadPriority::callingThreadNice() + ThumbnailPool::kNiceSteps, 19));
}

}  // namespace vx::background_import_tests
