// The shell's alerts and the editor page as pictures (written to
// $VEXMARA_SHOTS_DIR/<window>.png at scale 2 when it is set), with the states they show.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <QAbstractButton>
#include <QDir>
#include <QLabel>
#include <QPalette>
#include <QPixmap>
#include <QPushButton>

#include "app/DesignSystem/Alerter.h"
#include "app/DesignSystem/StyledButton.h"
#include "app/DesignSystem/Theme.h"
#include "app/Editor/UnsavedRecordingPrompt.h"
#include "app/Recorder/RecordingFaultTexts.h"
#include "app/Shell/Appearance.h"
#include "app/Shell/ModelAlerts.h"
#include "app/Shell/QuitDecision.h"
#include "core/Project/ProjectPackage.h"
#include "core/Util/UUID.h"
#include "support/AppModelFixture.h"

namespace vx {
namespace {

// Draws `widget` at scale 2 into the shots folder, when there is one.
void shoot(QWidget& widget, const QString& name) {
  // The application's own look, as VexmaraApp sets it for the whole application, under the roles
  // the widget sets itself.
  QPalette look = Appearance::palette();
  if (widget.testAttribute(Qt::WA_SetPalette)) look = widget.palette().resolve(look);
  widget.setPalette(look);
  widget.setFont(Theme::Typography::body());
  widget.ensurePolished();
  if (qobject_cast<AlertBox*>(&widget)) widget.adjustSize();
  widget.show();
  QPixmap picture(widget.size() * 2);
  picture.setDevicePixelRatio(2);
  picture.fill(Qt::transparent);
  widget.render(&picture);
  const char* folder = std::getenv("VEXMARA_SHOTS_DIR");
  if (!folder) return;
  QDir().mkpath(QString::fromUtf8(folder));
  EXPECT_TRUE(picture.save(QString::fromUtf8(folder) + '/' + name + QStringLiteral(".png")));
}

QStringList buttonTexts(AlertBox& box) {
  QStringList texts;
  for (QAbstractButton* button : box.buttons()) texts << button->text();
  return texts;
}

TEST(ShellShots, TheUnsavedPromptShowsTheNameAsPlainText) {
  std::unique_ptr<AlertBox> box(MessageBoxAlerter::makeBox(
      UnsavedRecordingPrompt::alert("Privacy walkthrough <i>draft</i> & notes"), nullptr));
  for (QLabel* label : box->findChildren<QLabel*>()) EXPECT_EQ(label->textFormat(), Qt::PlainText);
  EXPECT_EQ(box->text(), QString::fromUtf8("Keep \u201cPrivacy walkthrough <i>draft</i> & notes\u201d?"));
  EXPECT_EQ(buttonTexts(*box).size(), 3);
  EXPECT_EQ(box->escapeButton()->property("alertAnswer").toInt(), 2);
  shoot(*box, "unsaved-recording-prompt");
}

TEST(ShellShots, TheQuitAndErrorAlerts) {
  std::unique_ptr<AlertBox> quit(MessageBoxAlerter::makeBox(
      *QuitDecision::question({.capture = CaptureState::Kind::recording}), nullptr));
  EXPECT_EQ(quit->text(), "A recording is in progress. Quit and lose it?");
  EXPECT_EQ(quit->defaultButton()->property("alertAnswer").toInt(), QuitDecision::kKeepWorking);
  shoot(*quit, "quit-alert");

  std::unique_ptr<AlertBox> unwritten(MessageBoxAlerter::makeBox(
      QuitDecision::unwrittenChanges("Couldn't write \u201cPrivacy walkthrough\u201d: the disk is full."),
      nullptr));
  shoot(*unwritten, "quit-unwritten-changes-alert");

  // The alert of a project file cut short says what the loader says, as a sentence of ours.
  const std::filesystem::path folder =
      std::filesystem::temp_directory_path() / ("vexmara-shell-shots-" + UUID::random().uuidString());
  const ProjectPackage package{folder / "Cut short.recproj"};
  std::filesystem::create_directories(package.url);
  std::ofstream(package.projectFileURL()) << R"({"version": 3, "timeline": {"clips": [)";
  const auto loaded = package.load();
  std::filesystem::remove_all(folder);
  ASSERT_FALSE(loaded);
  const std::string reason = loaded.error().message();
  EXPECT_EQ(reason.find('<'), std::string::npos) << reason;
  EXPECT_EQ(reason.find("json.exception"), std::string::npos) << reason;
  EXPECT_EQ(reason.back(), '.') << reason;
  std::unique_ptr<AlertBox> error(MessageBoxAlerter::makeBox(ModelAlerts::errorAlert(reason), nullptr));
  EXPECT_EQ(error->informativeText().toStdString(), reason);
  EXPECT_EQ(buttonTexts(*error), QStringList{"OK"});
  shoot(*error, "error-alert");

  const OpenOffer offer{
      OpenOffer::Kind::previousVersion, "/home/me/Videos/Vexmara/Demo.recproj",
      "The project file isn't in the correct format: project.json: The data couldn't be read "
      "because it isn't valid JSON."};
  std::unique_ptr<AlertBox> previous(MessageBoxAlerter::makeBox(ModelAlerts::offerAlert(offer), nullptr));
  EXPECT_EQ(previous->text(), "The project file is damaged");
  EXPECT_EQ(buttonTexts(*previous), (QStringList{"Open Previous Version", "Cancel"}));
  shoot(*previous, "open-previous-version-alert");
}

// Without a frame of its own, an alert over a window stands off the sheet or panel under it by a
// raised fill and an edge, where it would melt into a surface of the same colour.
TEST(ShellShots, AnAlertOverAWindowHasAnEdge) {
  QWidget window;
  window.resize(640, 400);
  std::unique_ptr<AlertBox> sheet(MessageBoxAlerter::makeSheet(
      ModelAlerts::errorAlert("Could not write the export: the disk is full (No space left on device)"),
      &window));
  EXPECT_TRUE(sheet->windowFlags().testFlag(Qt::FramelessWindowHint));
  EXPECT_EQ(sheet->windowModality(), Qt::WindowModal);
  shoot(*sheet, "error-alert-over-a-window");
  QImage picture(sheet->size(), QImage::Format_ARGB32_Premultiplied);
  picture.fill(Qt::transparent);
  sheet->render(&picture);
  const QColor edge = picture.pixelColor(0, picture.height() / 2);
  const QColor inside = picture.pixelColor(4, picture.height() / 2);
  EXPECT_EQ(inside.rgb(), QColor(Theme::surfaceRaised).rgb());
  EXPECT_GT(edge.lightness(), inside.lightness() + 10) << edge.name().toStdString();
  // The sheet under it, drawn in the plain surface, is darker than the alert's fill.
  EXPECT_GT(inside.lightness(), QColor(Theme::surface).lightness());
}

// A notice says what happened, often that something was not there: a sign of its own, never the
// check mark of a success, nor the warning's triangle.
TEST(ShellShots, ANoticeCarriesNoCheckMark) {
  EXPECT_EQ(MessageBoxAlerter::symbolFor(Alert::Style::informational), "info.circle.fill");
  EXPECT_EQ(MessageBoxAlerter::symbolFor(Alert::Style::warning), "exclamationmark.triangle.fill");
  std::unique_ptr<AlertBox> notice(MessageBoxAlerter::makeBox(
      ModelAlerts::noticeAlert(
          Notice{"No speech was found", "The microphone recording has no words to turn into a transcript."}),
      nullptr));
  EXPECT_EQ(buttonTexts(*notice), QStringList{"OK"});
  shoot(*notice, "notice-alert");
}

// The one alert of a recording that a read-only disk stopped and could not finish.
TEST(ShellShots, TheDiskNoticeSaysWhatIsKeptAndHowItComesBack) {
  const std::vector<RecordingFault> faults = {{RecordingFault::Kind::diskReadOnly, 8.4}};
  std::unique_ptr<AlertBox> notice(MessageBoxAlerter::makeBox(
      ModelAlerts::noticeAlert(*RecordingFaultTexts::notice(faults, true)), nullptr));
  EXPECT_EQ(buttonTexts(*notice), QStringList{"OK"});
  shoot(*notice, "disk-notice-alert");
}

}  // namespace
}  // namespace vx
