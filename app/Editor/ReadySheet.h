#pragma once
// The sheet after a new recording has become a project: "Your video is ready", what the automatic
// polish did, a warning when the capture had problems, and Watch or Edit.

#include <QDialog>
#include <functional>
#include <vector>

#include "appmodel/Observable.h"

class QLabel;
class QVBoxLayout;

namespace vx {

class AppModel;
class HintBanner;
class StyledButton;

class ReadySheet : public QDialog {
 public:
  // `watch` plays the video from its start once the sheet has gone.
  ReadySheet(AppModel& model, std::function<void()> watch, QWidget* parent = nullptr);

  static constexpr int kWidth = 420;
  static constexpr int kPadding = 32;
  static constexpr int kSpacing = 16;

  QStringList summaryLines() const;
  HintBanner* warningBanner() const { return banner_; }
  // Shown for a recording without a pointer track.
  QLabel* pointerNote() const { return pointerNote_; }
  StyledButton* watchButton() const { return watch_; }
  StyledButton* editButton() const { return edit_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  void sync();

  AppModel& model_;
  QWidget* summary_;
  QVBoxLayout* summaryRows_;
  std::vector<QLabel*> lines_;
  QVBoxLayout* layout_;
  HintBanner* banner_ = nullptr;
  QLabel* pointerNote_;
  StyledButton* watch_;
  StyledButton* edit_;
  std::vector<Subscription> subscriptions_;
};

}  // namespace vx
