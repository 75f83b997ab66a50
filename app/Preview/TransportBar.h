#pragma once
// The row under the preview: play/pause, go to start and end, the playhead's time with its frame
// counter, the presentation's length and the output format.

#include <QWidget>
#include <vector>

#include "app/Preview/TransportBarState.h"
#include "appmodel/Observable.h"

class QLabel;

namespace vx {

class OpenDocument;
class PreviewController;
class StyledButton;

class TransportBar final : public QWidget {
  Q_OBJECT

 public:
  TransportBar(OpenDocument& document, PreviewController& controller, QWidget* parent = nullptr);

  StyledButton* playButton() const { return play_; }
  StyledButton* startButton() const { return start_; }
  StyledButton* endButton() const { return end_; }
  QLabel* timeLabel() const { return time_; }
  QLabel* durationLabel() const { return duration_; }
  QLabel* formatLabel() const { return format_; }
  const TransportBarState& state() const { return state_; }

  // The play/pause button's action: pause when playing, else play; then the document learns it.
  void togglePlayback();

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  void refresh();

  OpenDocument& document_;
  PreviewController& controller_;
  StyledButton* play_;
  StyledButton* start_;
  StyledButton* end_;
  QLabel* time_;
  QLabel* duration_;
  QLabel* format_;
  TransportBarState state_;
  std::vector<Subscription> subscriptions_;
};

}  // namespace vx
