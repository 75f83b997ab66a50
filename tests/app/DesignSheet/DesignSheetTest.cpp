#include "app/DesignSheet/DesignSheet.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QLabel>
#include <QProcess>
#include <fstream>

#include "app/DesignSheet/ContactSheet.h"
#include "app/DesignSheet/RailPreview.h"
#include "app/DesignSystem/IconButton.h"
#include "app/DesignSystem/SectionHeader.h"
#include "app/DesignSystem/StyledButton.h"
#include "app/DesignSystem/Theme.h"

namespace vx {
namespace {

namespace fs = std::filesystem;

struct ProgramRun {
  int status = -1;
  QString out;
  QString err;
};

// Runs the real program with `arguments`, with no display and no platform chosen for it.
ProgramRun runProgram(const QStringList& arguments, const QString& workingDirectory = QString()) {
  QProcess process;
  if (!workingDirectory.isEmpty()) process.setWorkingDirectory(workingDirectory);
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.remove(QStringLiteral("QT_QPA_PLATFORM"));
  environment.remove(QStringLiteral("DISPLAY"));
  environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
  process.setProcessEnvironment(environment);
  process.start(QStringLiteral(VEXMARA_APP_PATH), arguments);
  if (!process.waitForFinished(120000)) return {};
  return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
          QString::fromUtf8(process.readAllStandardOutput()),
          QString::fromUtf8(process.readAllStandardError())};
}

struct DesignSheetFixture : ::testing::Test {
  fs::path folder;
  void SetUp() override {
    const char* base = std::getenv("VEXMARA_TEST_TMP");
    folder = fs::path(base ? base : fs::temp_directory_path().string()) /
             ("design-sheet-" + std::to_string(::getpid()) + "-" +
              ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(folder);
  }
  void TearDown() override { fs::remove_all(folder); }
};

bool near(QColor pixel, QColor expected, int tolerance = 3) {
  return std::abs(pixel.red() - expected.red()) <= tolerance &&
         std::abs(pixel.green() - expected.green()) <= tolerance &&
         std::abs(pixel.blue() - expected.blue()) <= tolerance;
}

// `top` at `alpha` over the opaque `bottom`.
QColor over(QColor top, QColor bottom) {
  const double a = top.alphaF();
  return QColor::fromRgbF(static_cast<float>(top.redF() * a + bottom.redF() * (1 - a)),
                          static_cast<float>(top.greenF() * a + bottom.greenF() * (1 - a)),
                          static_cast<float>(top.blueF() * a + bottom.blueF() * (1 - a)));
}

TEST(DesignSheetMode, DoesNothingWithoutTheFlagAndItsValue) {
  EXPECT_EQ(DesignSheet::runIfRequested(std::vector<std::string>{"vexmara"}), std::nullopt);
  EXPECT_EQ(DesignSheet::runIfRequested(std::vector<std::string>{"vexmara", "--shots"}), std::nullopt);
}

TEST_F(DesignSheetFixture, TheProgramDrawsTheSheetWithoutADisplay) {
  const fs::path nested = folder / "a" / "b";
  const ProgramRun run = runProgram({QStringLiteral("--shots"), QString::fromStdString(nested.string())});
  ASSERT_EQ(run.status, 0) << run.err.toStdString();
  const fs::path file = nested / "design-system.png";
  EXPECT_EQ(run.out,
            QString::fromUtf8("\u2713 ") + QString::fromStdString(file.string()) + QStringLiteral("\n"));

  const QImage image(QString::fromStdString(file.string()));
  ASSERT_EQ(image.size(), QSize(2000, 1600));
  // Two pixels a point. The canvas, far from any control.
  EXPECT_TRUE(near(image.pixelColor(1960, 1560), Theme::canvas));
  // The rail's trailing hairline: the seam over the canvas at x = 65 points, the canvas beside it.
  const QColor seamOverCanvas = over(Theme::seam, Theme::canvas);
  EXPECT_TRUE(near(image.pixelColor(131, 1500), seamOverCanvas));
  EXPECT_TRUE(near(image.pixelColor(127, 1500), Theme::canvas));
  // The active "Zoom" tile (the second block, from 65 to 107 points) in the accent's soft tint;
  // the "Cursor" tile below it has none.
  EXPECT_TRUE(near(image.pixelColor(24, 172), over(Theme::accentSoft, Theme::canvas)));
  EXPECT_TRUE(near(image.pixelColor(24, 260), Theme::canvas));

  // Drawn again over the old file, which is replaced.
  const auto before = fs::file_size(file);
  std::ofstream(file, std::ios::trunc) << "old";
  const ProgramRun again = runProgram({QStringLiteral("--shots"), QString::fromStdString(nested.string())});
  EXPECT_EQ(again.status, 0);
  EXPECT_EQ(fs::file_size(file), before);
}

TEST_F(DesignSheetFixture, ARelativeFolderIsReportedByItsAbsolutePath) {
  fs::create_directories(folder);
  const ProgramRun run = runProgram({QStringLiteral("--shots"), QStringLiteral("relative")},
                                    QString::fromStdString(folder.string()));
  ASSERT_EQ(run.status, 0) << run.err.toStdString();
  const fs::path file = folder / "relative" / "design-system.png";
  EXPECT_TRUE(fs::exists(file));
  EXPECT_EQ(run.out,
            QString::fromUtf8("\u2713 ") + QString::fromStdString(file.string()) + QStringLiteral("\n"));
}

TEST_F(DesignSheetFixture, AFolderThatCannotBeMadeFailsWithTheFailureLine) {
  fs::create_directories(folder);
  std::ofstream(folder / "plain-file") << "x";
  const ProgramRun run =
      runProgram({QStringLiteral("--shots"), QString::fromStdString((folder / "plain-file").string())});
  EXPECT_EQ(run.status, 1);
  EXPECT_TRUE(run.err.contains(QStringLiteral("shots failed: ")));
  EXPECT_TRUE(run.err.endsWith(QStringLiteral("\n")));
  EXPECT_EQ(run.out, QString());
}

TEST_F(DesignSheetFixture, WithoutTheModeTheProgramNeedsADisplay) {
  const ProgramRun run = runProgram({QStringLiteral("--shots")});
  EXPECT_EQ(run.status, 1);
  EXPECT_TRUE(run.err.contains(QStringLiteral("DISPLAY is not set"))) << run.err.toStdString();
  EXPECT_FALSE(fs::exists(folder));
}

TEST(ContactSheet, ShowsTheRailWithOnlyZoomActiveAndTheSampleStates) {
  ContactSheet sheet;
  RailPreview* rail = sheet.rail();
  EXPECT_EQ(rail->tiles().size(), 9u);
  EXPECT_EQ(rail->blockCount(), 5);
  EXPECT_EQ(rail->dividers().size(), 4u);
  int active = 0;
  for (QWidget* tile : rail->tiles()) {
    if (tile->property("active").toBool()) {
      ++active;
      EXPECT_EQ(tile->objectName(), QStringLiteral("zoom"));
    }
  }
  EXPECT_EQ(active, 1);
  EXPECT_EQ(RailPreview::tileLook(true).fill, Theme::accentSoft);
  EXPECT_EQ(RailPreview::tileLook(true).border, Theme::opacity(Theme::accent, 0.32));
  EXPECT_EQ(RailPreview::tileLook(false).foreground, Theme::textSecondary);

  EXPECT_EQ(sheet.aspect(), 1);
  EXPECT_EQ(sheet.zoom(), 3);
  EXPECT_EQ(sheet.speed(), 2);
  EXPECT_EQ(sheet.background(), 2);
  // The controls are found by their type (they declare no meta-object of their own).
  auto* disabled = dynamic_cast<StyledButton*>(sheet.findChild<QWidget*>(QStringLiteral("disabled")));
  ASSERT_NE(disabled, nullptr);
  EXPECT_FALSE(disabled->state().enabled);
  auto* play = dynamic_cast<IconButton*>(sheet.findChild<QWidget*>(QStringLiteral("play")));
  ASSERT_NE(play, nullptr);
  EXPECT_TRUE(play->isActive());
  int headers = 0;
  for (QWidget* child : sheet.findChildren<QWidget*>()) {
    auto* header = dynamic_cast<SectionHeader*>(child);
    if (!header) continue;
    ++headers;
    const bool speed = header->titleLabel()->text() == QStringLiteral("Playback speed");
    EXPECT_EQ(header->hintLabel() == nullptr, speed) << header->titleLabel()->text().toStdString();
  }
  EXPECT_EQ(headers, 4);
  EXPECT_EQ(ContactSheet::swatch(9), ContactSheet::swatch(1));
  EXPECT_EQ(ContactSheet::swatch(1).first, Theme::accent);
  EXPECT_EQ(ContactSheet::swatch(1).second, Theme::ember);
}

}  // namespace
}  // namespace vx
