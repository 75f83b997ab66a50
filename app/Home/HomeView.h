#pragma once
// The main window's content whenever the editor is not showing: the header with "New Recording",
// the recovery banner, and the library of recent projects, listed afresh each time it is shown.

#include <QThreadPool>
#include <QWidget>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <vector>

#include "app/Home/RecentProject.h"

class QLabel;
class QScrollArea;

namespace vx {

class AppModel;
class EmptyStateView;
class ProjectCard;
class ProjectGrid;
class RecoveryBanner;
class StyledButton;

class HomeView : public QWidget {
 public:
  explicit HomeView(AppModel& model, QWidget* parent = nullptr);
  ~HomeView() override;

  // What the screen asks of the desktop; tests put their own in place.
  struct Desktop {
    // The save panel proposing `name`: the chosen file, or nothing when it was cancelled.
    std::function<std::optional<std::filesystem::path>(QWidget* parent, const QString& name)> chooseShareFile;
    // Shows a file selected in the file manager. Called off the main thread (it may block a while).
    std::function<void(const std::filesystem::path&)> reveal;
    // Brings up the recorder bar (the shell gives it).
    std::function<void()> newRecording;
  };
  void setDesktop(Desktop desktop) { desktop_ = std::move(desktop); }

  static constexpr int kMargin = 32;
  static constexpr int kMaximumWidth = 1100;
  static constexpr int kBlockSpacing = 24;
  static constexpr int kHeaderSpacing = 12;
  static constexpr int kTitleSpacing = 2;
  static constexpr int kSectionSpacing = 12;
  static constexpr double kMarkSize = 30;
  static constexpr double kTitlePoints = 20;
  static constexpr double kSubtitlePoints = 12;
  static constexpr double kSectionPoints = 10;
  static constexpr double kSectionLetterSpacing = 0.8;
  static constexpr int kEmptyHeight = 240;
  static constexpr int kThumbnailReaders = 2;

  // Lists both folders again and shows the result; cards of entries still listed stay as they are.
  void rescan();
  const std::vector<RecentProject>& projects() const { return projects_; }
  // The card of `url`; null when none is shown.
  ProjectCard* card(const std::filesystem::path& url) const;
  ProjectGrid* grid() const { return grid_; }
  EmptyStateView* emptyState() const { return empty_; }
  bool showsEmptyState() const;
  RecoveryBanner* recoveryBanner() const { return recovery_; }
  StyledButton* newRecordingButton() const { return newRecording_; }
  // Shares under way.
  int sharesRunning() const { return static_cast<int>(sharing_.size()); }

  // The gestures of a card's menu.
  void showInFiles(const RecentProject& project);
  void share(const RecentProject& project);
  void trash(const RecentProject& project);

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void open(const RecentProject& project);
  void startRecording();
  void setBusy(const std::filesystem::path& url, bool busy);
  // The list that took the place of the old one comes in with the panel motion.
  void fadeIn(QWidget* section);
  std::function<void(const std::filesystem::path&)> revealer() const;

  AppModel& model_;
  Desktop desktop_;
  std::vector<RecentProject> projects_;
  std::map<std::filesystem::path, ProjectCard*> cards_;
  std::map<std::filesystem::path, int> sharing_;
  QScrollArea* scroll_;
  RecoveryBanner* recovery_;
  StyledButton* newRecording_;
  EmptyStateView* empty_;
  ProjectGrid* grid_;
  // Reads the cards' thumbnails; the last member, so that its threads end before the cards go.
  QThreadPool thumbnails_;
};

}  // namespace vx
