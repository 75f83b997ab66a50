#include <gtest/gtest.h>

#include <QApplication>
#include <QMenu>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

#include <fcntl.h>
#include <sys/stat.h>

#include <fstream>

#include "app/DesignSystem/EmptyStateView.h"
#include "app/DesignSystem/StyledButton.h"
#include "app/Home/HomeView.h"
#include "app/Home/ProjectCard.h"
#include "app/Home/ProjectGrid.h"
#include "app/Home/RecoveryBanner.h"
#include "appmodel/AppModelFixtures.h"
#include "appmodel/AppModelServices.h"
#include "appmodel/Messages.h"
#include "appmodel/OpenDocument.h"
#include "appmodel/RecordingRoad.h"
#include "support/AppModelFixture.h"
#include "support/RedactionFixture.h"
#include "support/Screenshots.h"

namespace vx::HomeViewTests {

namespace fs = std::filesystem;

class HomeScreen : public testing::AppModelFixture {
 protected:
  testing::ScratchHome home{"home-screen"};
  int barsShown = 0;
  std::vector<fs::path> revealed;
  std::optional<fs::path> shareTo;
  std::mutex revealMutex;

  fs::path projects() const { return root / "Projects"; }

  HomeView::Desktop desktop() {
    HomeView::Desktop d;
    d.newRecording = [this] { ++barsShown; };
    d.reveal = [this](const fs::path& file) {
      std::lock_guard lock(revealMutex);
      revealed.push_back(file);
    };
    d.chooseShareFile = [this](QWidget*, const QString&) { return shareTo; };
    return d;
  }
  std::unique_ptr<HomeView> makeView(QSize size = {900, 640}) {
    auto view = std::make_unique<HomeView>(*model);
    view->setDesktop(desktop());
    view->resize(size);
    view->show();
    QApplication::processEvents();
    return view;
  }
  // The privacy sample's project saved as `name`, with a thumbnail of its frame at `t` unless none.
  fs::path samplePackage(const std::string& name, const fs::path& folder, std::optional<double> t) {
    static const RedactionFixture sample;
    const fs::path url = folder / (name + ".recproj");
    const ProjectPackage package{url};
    EXPECT_TRUE(package.createDirectories());
    DemoProject project = sample.project("recording.mov");
    project.name = name;
    EXPECT_TRUE(package.save(project));
    if (t) {
      const std::optional<PixelBuffer> frame = sample.frame(*t);
      EXPECT_TRUE(frame);
      if (frame) {
        const QImage picture(frame->bytes.data(), frame->width, frame->height, frame->bytesPerRow,
                             QImage::Format_ARGB32_Premultiplied);
        EXPECT_TRUE(picture.scaledToWidth(480, Qt::SmoothTransformation)
                        .save(QString::fromStdString((url / "thumbnail.jpg").string()), "JPG"));
      }
    }
    return url;
  }
  // Runs both the model's main queue and Qt's events until `done` holds.
  bool settleUntil(const std::function<bool()>& done) {
    return pump([&] {
      QApplication::processEvents();
      return done();
    });
  }
  static void setDate(const fs::path& path, std::int64_t seconds) {
    const timespec times[2] = {{static_cast<time_t>(seconds), 0}, {static_cast<time_t>(seconds), 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
  }
};

TEST_F(HomeScreen, WithoutProjectsItShowsTheEmptyStateWhoseActionOpensTheRecorderBar) {
  makeModel();
  auto view = makeView();
  EXPECT_TRUE(view->showsEmptyState());
  EXPECT_TRUE(view->grid()->isHidden());
  EXPECT_FALSE(view->recoveryBanner()->isVisible()) << "nothing to recover";
  EXPECT_EQ(view->emptyState()->height(), HomeView::kEmptyHeight);
  ASSERT_NE(view->emptyState()->actionButton(), nullptr);
  QTest::mouseClick(view->emptyState()->actionButton(), Qt::LeftButton);
  QTest::mouseClick(view->newRecordingButton(), Qt::LeftButton);
  EXPECT_EQ(barsShown, 2);
  EXPECT_EQ(view->newRecordingButton()->shortcut(), QKeySequence(QStringLiteral("Ctrl+Shift+R")));
  testing::writeShot(*view, {900, 560}, "home-empty");
}

TEST_F(HomeScreen, CardsReadOnlyTheJPEGThumbnailOffTheMainThreadAndOpenTheirProject) {
  makeModel();
  const fs::path withThumbnail = samplePackage("Billing settings walkthrough", projects(), 2.0);
  const fs::path pngOnly = makePackage("Only a PNG", projects());
  QImage(64, 40, QImage::Format_RGB32)
      .save(QString::fromStdString((pngOnly / "thumbnail.png").string()), "PNG");
  const fs::path broken = makePackage("Broken thumbnail", projects());
  std::ofstream(broken / "thumbnail.jpg") << "not a picture";
  setDate(withThumbnail, 3'000);
  setDate(pngOnly, 2'000);
  setDate(broken, 1'000);

  auto view = makeView();
  ASSERT_EQ(view->projects().size(), 3u);
  ProjectCard* card = view->card(withThumbnail);
  ASSERT_NE(card, nullptr);
  (void)view->grab();
  ASSERT_TRUE(settleUntil([&] { return card->thumbnail().has_value(); }));
  EXPECT_EQ(card->thumbnail()->size(), QSize(96, 60)) << "scaled to fill the slot at two pixels a point";
  for (const fs::path& placeholder : {pngOnly, broken}) {
    ProjectCard* other = view->card(placeholder);
    ASSERT_NE(other, nullptr);
    EXPECT_TRUE(other->hasAskedForThumbnail());
  }
  // The failed reads come back too, as nothing.
  QThreadPool::globalInstance()->waitForDone();
  QApplication::processEvents();
  EXPECT_FALSE(view->card(pngOnly)->thumbnail());
  EXPECT_FALSE(view->card(broken)->thumbnail());

  QTest::mouseClick(card, Qt::LeftButton);
  ASSERT_TRUE(settleUntil([&] { return model->document().project.get().has_value(); }));
  EXPECT_EQ(model->document().project.get()->name, "Billing settings walkthrough");
}

TEST_F(HomeScreen, ACardShowsTheThumbnailWrittenSinceItWasMade) {
  makeModel();
  const fs::path url = samplePackage("Kept from the editor", projects(), std::nullopt);
  setDate(url, 1'000);
  auto view = makeView();
  ProjectCard* card = view->card(url);
  ASSERT_NE(card, nullptr);
  (void)view->grab();
  QThreadPool::globalInstance()->waitForDone();
  QApplication::processEvents();
  ASSERT_TRUE(card->hasAskedForThumbnail());
  EXPECT_FALSE(card->thumbnail());

  // Leaving the editor writes the thumbnail into the package; the home screen shows again.
  view->hide();
  const fs::path withPicture = samplePackage("Picture", root / "Pictures", 2.0);
  fs::copy_file(withPicture / "thumbnail.jpg", url / "thumbnail.jpg");
  setDate(url, 2'000);
  view->show();
  QApplication::processEvents();
  EXPECT_EQ(view->card(url), card) << "the same package keeps its card";
  (void)view->grab();
  EXPECT_TRUE(settleUntil([&] { return card->thumbnail().has_value(); }));
}

TEST_F(HomeScreen, ALongNameIsCutInTheMiddleAndOnlyUnsavedCardsCarryTheBadge) {
  makeModel();
  makePackage("Quarterly revenue dashboard tour for the finance team, second take", projects());
  makePackage("Same name", projects());
  makePackage("Same name", staging());
  auto view = makeView({480, 600});
  ASSERT_EQ(view->projects().size(), 3u);
  for (const RecentProject& p : view->projects()) {
    EXPECT_EQ(view->card(p.url)->state().showsUnsavedBadge, p.isUnsaved) << p.url;
  }
  const QString shown =
      view->card(projects() / "Quarterly revenue dashboard tour for the finance team, second take.recproj")
          ->shownName(150);
  EXPECT_TRUE(shown.startsWith(QStringLiteral("Quarterly"))) << shown.toStdString();
  EXPECT_TRUE(shown.endsWith(QStringLiteral("take"))) << shown.toStdString();
  EXPECT_TRUE(shown.contains(QChar(0x2026)));
}

TEST_F(HomeScreen, ALongLibraryMakesItsCardsAsTheyComeIntoView) {
  makeModel();
  for (int i = 0; i < 120; ++i)
    fs::create_directories(projects() / ("Take " + std::to_string(i) + ".recproj"));
  auto view = makeView({900, 640});
  ASSERT_EQ(view->projects().size(), 120u);
  const fs::path last = view->projects().back().url;
  EXPECT_NE(view->card(view->projects().front().url), nullptr);
  EXPECT_EQ(view->card(last), nullptr) << "far below the window";
  auto* scroll = view->findChild<QScrollArea*>();
  ASSERT_NE(scroll, nullptr);
  scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
  QApplication::processEvents();
  ASSERT_NE(view->card(last), nullptr);
  (void)view->grab();
  EXPECT_TRUE(view->card(last)->hasAskedForThumbnail());
  // A fresh listing keeps the cards already made.
  ProjectCard* kept = view->card(last);
  view->rescan();
  EXPECT_EQ(view->card(last), kept);
}

TEST_F(HomeScreen, ShareWritesTheZipOnAWorkerWhileTheCardIsBusy) {
  makeModel();
  const fs::path package = makePackage("Onboarding flow", projects());
  auto view = makeView();
  ProjectCard* card = view->card(package);
  ASSERT_NE(card, nullptr);
  const RecentProject entry = card->item();

  // A cancelled panel does nothing.
  view->share(entry);
  EXPECT_FALSE(card->isBusy());

  const fs::path out = root / "Shared";
  fs::create_directories(out);
  shareTo = out / "Onboarding flow.recproj.zip";
  std::ofstream(*shareTo) << "an older file in the way";
  view->share(entry);
  EXPECT_TRUE(card->isBusy()) << "busy until the worker has reported back";
  EXPECT_EQ(card->buildMenu(view.get()), nullptr) << "no second share and no trash meanwhile";
  ASSERT_TRUE(settleUntil([&] { return view->sharesRunning() == 0; }));
  EXPECT_FALSE(card->isBusy());
  EXPECT_FALSE(model->messages().errorMessage.get());

  const auto entries = testing::zipContents(*shareTo);
  ASSERT_TRUE(entries.contains("Onboarding flow.recproj/project.json"));
  EXPECT_NE(entries.at("Onboarding flow.recproj/project.json").find("Onboarding flow"), std::string::npos);
  std::lock_guard lock(revealMutex);
  EXPECT_EQ(revealed, std::vector<fs::path>{*shareTo});
}

TEST_F(HomeScreen, SharingTheOpenProjectWritesItsPendingChangesFirst) {
  AppModelServices s = services();
  s.recording.revealInFiles = [this](const fs::path& file) {
    std::lock_guard lock(revealMutex);
    revealed.push_back(file);
  };
  makeModel(std::move(s));
  const fs::path package = makePackage("Open share", projects());
  open(package);
  rename("Renamed in the editor");
  ASSERT_TRUE(model->document().isDirty.get());
  auto view = makeView();
  shareTo = root / "open.recproj.zip";
  view->share(view->card(package)->item());
  EXPECT_TRUE(view->card(package)->isBusy());
  ASSERT_TRUE(settleUntil([&] { return view->sharesRunning() == 0; }));
  const auto entries = testing::zipContents(*shareTo);
  ASSERT_TRUE(entries.contains("Open share.recproj/project.json"));
  EXPECT_NE(entries.at("Open share.recproj/project.json").find("Renamed in the editor"), std::string::npos);
  std::lock_guard lock(revealMutex);
  EXPECT_EQ(revealed, std::vector<fs::path>{*shareTo});
}

TEST_F(HomeScreen, AShareThatFailsSaysWhyAndFreesTheCard) {
  makeModel();
  const fs::path package = makePackage("Inside out", projects());
  auto view = makeView();
  shareTo = package / "itself.zip";
  view->share(view->card(package)->item());
  ASSERT_TRUE(settleUntil([&] { return view->sharesRunning() == 0; }));
  EXPECT_FALSE(view->card(package)->isBusy());
  ASSERT_TRUE(model->messages().errorMessage.get());
  EXPECT_FALSE(fs::exists(package / "itself.zip"));
  std::lock_guard lock(revealMutex);
  EXPECT_TRUE(revealed.empty());
}

TEST_F(HomeScreen, MoveToTrashUsesTheDesktopTrashAndListsAfresh) {
  makeModel();
  const fs::path first = makePackage("First", projects());
  const fs::path second = makePackage("Second", staging());
  auto view = makeView();
  ASSERT_EQ(view->projects().size(), 2u);

  view->trash(view->card(first)->item());
  const fs::path trash = home.root() / "data" / "Trash";
  EXPECT_FALSE(fs::exists(first));
  EXPECT_TRUE(fs::exists(trash / "files" / "First.recproj" / "project.json"));
  std::ifstream info(trash / "info" / "First.recproj.trashinfo");
  const std::string text((std::istreambuf_iterator<char>(info)), std::istreambuf_iterator<char>());
  EXPECT_NE(text.find("[Trash Info]"), std::string::npos) << text;
  EXPECT_NE(text.find("Path="), std::string::npos) << text;
  EXPECT_NE(text.find("DeletionDate="), std::string::npos) << text;
  ASSERT_EQ(view->projects().size(), 1u);
  EXPECT_EQ(view->projects()[0].url, second);
  EXPECT_EQ(view->card(first), nullptr);

  view->trash(view->card(second)->item());
  EXPECT_TRUE(view->projects().empty());
  EXPECT_TRUE(view->showsEmptyState());
  EXPECT_FALSE(model->messages().errorMessage.get());
}

TEST_F(HomeScreen, TheOpenProjectsPackageStaysOutOfTheTrash) {
  makeModel();
  const fs::path package = makePackage("Open one", projects());
  open(package);
  auto view = makeView();
  view->trash(view->card(package)->item());
  EXPECT_EQ(model->messages().errorMessage.get(), "Close this project before moving it to the Trash.");
  EXPECT_TRUE(fs::exists(package / "project.json"));
  EXPECT_EQ(view->projects().size(), 1u);
}

TEST_F(HomeScreen, TheMenuOffersShowInFilesShareAndMoveToTrash) {
  makeModel();
  const fs::path package = makePackage("Menu", projects());
  auto view = makeView();
  std::unique_ptr<QMenu> menu(view->card(package)->buildMenu(nullptr));
  ASSERT_TRUE(menu);
  QStringList titles;
  for (QAction* action : menu->actions())
    titles << (action->isSeparator() ? QStringLiteral("-") : action->text());
  EXPECT_EQ(titles, (QStringList{"Show in Files", "Share as a File…", "-", "Move to Trash"}));
  menu->actions().front()->trigger();
  ASSERT_TRUE(settleUntil([&] {
    std::lock_guard lock(revealMutex);
    return !revealed.empty();
  }));
  std::lock_guard lock(revealMutex);
  EXPECT_EQ(revealed.front(), package);
}

// --- The recovery banner ---

class RecoveryOnHome : public HomeScreen {};

TEST_F(RecoveryOnHome, DiscardDeletesTheFolderAndTheBannerGoesWithTheLastCard) {
  testing::makeUnfinishedRecording(recordings(), {1.0});
  testing::makeUnfinishedRecording(recordings(), {1.0});
  makeModel();
  ASSERT_EQ(model->recordingRoad().recoverable->size(), 2u);
  auto view = makeView();
  RecoveryBanner* banner = view->recoveryBanner();
  EXPECT_TRUE(banner->isVisible());
  ASSERT_EQ(banner->cards().size(), 2u);
  EXPECT_EQ(banner->cards()[0].title, "We found an unfinished recording");

  const fs::path first = model->recordingRoad().recoverable->front().marker.directory;
  QTest::mouseClick(banner->discardButton(0), Qt::LeftButton);
  QApplication::processEvents();
  EXPECT_FALSE(fs::exists(first));
  ASSERT_EQ(banner->cards().size(), 1u);
  // The new card is laid out before it is clicked.
  QApplication::processEvents();
  QTest::mouseClick(banner->discardButton(0), Qt::LeftButton);
  QApplication::processEvents();
  EXPECT_TRUE(model->recordingRoad().recoverable->empty());
  EXPECT_FALSE(banner->isVisible());
}

TEST_F(RecoveryOnHome, DiscardLooksAtTheFolderAgainAndNeverFollowsALinkPutInItsPlace) {
  const fs::path take = testing::makeUnfinishedRecording(recordings(), {1.0});
  makeModel();
  auto view = makeView();
  ASSERT_EQ(view->recoveryBanner()->cards().size(), 1u);
  // Between the listing and the click the folder became a link to something precious.
  const fs::path precious = root / "Precious";
  fs::create_directories(precious);
  std::ofstream(precious / "keep.txt") << "keep";
  fs::rename(take, root / "moved-away");
  fs::create_directory_symlink(precious, take);
  view->recoveryBanner()->discard(view->recoveryBanner()->cards()[0].id);
  EXPECT_TRUE(fs::exists(precious / "keep.txt"));
  EXPECT_TRUE(fs::is_symlink(take));
}

// A recording whose marker was damaged is offered all the same, its card saying why.
TEST_F(RecoveryOnHome, ARecordingWithADamagedMarkerIsOfferedWithTheReason) {
  const fs::path take = testing::makeUnfinishedRecording(recordings(), {1.0, 1.0});
  std::ofstream(take / RecoveryStore::kMarkerFileName, std::ios::trunc).flush();
  makeModel();
  auto view = makeView({1000, 700});
  RecoveryBanner* banner = view->recoveryBanner();
  ASSERT_EQ(banner->cards().size(), 1u);
  EXPECT_EQ(banner->cards()[0].note,
            "Its marker could not be read (it is empty); it comes back from its segments.");
  EXPECT_TRUE(banner->cards()[0].canRecover);
  testing::writeShot(*view, {1000, 640}, "home-recovery-damaged-marker");
}

TEST_F(RecoveryOnHome, RecoverIsDisabledWhileItsRecoveryRuns) {
  testing::makeUnfinishedRecording(recordings(), {1.0, 1.0});
  makeModel();
  auto view = makeView({1000, 700});
  RecoveryBanner* banner = view->recoveryBanner();
  ASSERT_EQ(banner->cards().size(), 1u);
  testing::writeShot(*view, {1000, 640}, "home-recovery");
  view->show();
  QTest::mouseClick(banner->recoverButton(0), Qt::LeftButton);
  QApplication::processEvents();
  ASSERT_EQ(banner->cards().size(), 1u);
  EXPECT_FALSE(banner->cards()[0].canRecover);
  EXPECT_FALSE(banner->recoverButton(0)->isEnabled());
  EXPECT_FALSE(banner->discardButton(0)->isEnabled());
  ASSERT_TRUE(settleUntil([&] { return model->route.get() == Route::editor; }));
  EXPECT_TRUE(model->recordingRoad().recoverable->empty());
  EXPECT_FALSE(banner->isVisible());
  EXPECT_FALSE(model->messages().errorMessage.get());
}

TEST_F(RecoveryOnHome, AScreenWithProjectsAndARecoveryToOffer) {
  testing::makeUnfinishedRecording(recordings(), {1.0});
  makeModel();
  const char* names[] = {"Billing settings walkthrough", "Team members invite", "Deploying from the terminal",
                         "API keys rotation", "Customer dashboard tour"};
  std::int64_t date = 1'800'000'000;
  double t = 0.5;
  for (const char* name : names) {
    setDate(samplePackage(name, projects(), t), date);
    date -= 86'400;
    t += 2;
  }
  setDate(samplePackage("Demo 2026-12-17 at 10.12.40", staging(), 8.5), 1'800'050'000);
  auto view = makeView({1100, 720});
  ASSERT_EQ(view->projects().size(), 6u);
  EXPECT_TRUE(view->projects().front().isUnsaved);
  // A recording's name of date and time needs a wider card than four columns give here: three
  // columns show every name whole.
  EXPECT_EQ(view->grid()->columns(), 3);
  for (std::size_t i = 0; i < view->grid()->count(); ++i) {
    const ProjectCard* card = view->grid()->cardAt(i);
    ASSERT_NE(card, nullptr);
    EXPECT_EQ(card->shownName(card->nameRoom()).toStdString(), card->item().name);
  }
  (void)view->grab();
  ASSERT_TRUE(settleUntil([&] {
    for (const RecentProject& p : view->projects()) {
      if (!view->card(p.url)->thumbnail()) return false;
    }
    return true;
  }));
  testing::writeShot(*view, {1100, 720}, "home-projects");
}

}  // namespace vx::HomeViewTests
