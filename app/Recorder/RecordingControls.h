#pragma once
// The recorder bar's row while recording or paused: the status group (the dot, the elapsed time,
// the microphone's level, the agent's line, "Paused"), a divider, and the pause, stop and delete items or, in their place,
// the delete question. Each group is a widget of its own, made when the row first shows it, that
// the bar places and fades as it comes and goes (RecorderBarMotion); this holds them over the
// bar's whole background and sets their texts and looks.

#include <QWidget>
#include <map>
#include <span>

#include "app/Recorder/RecorderBarRow.h"

class QLabel;

namespace vx {

class BarItem;
class RecorderController;
class RecordingDot;
class RecordingMicLevel;

class RecordingControls final : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kHeight = 44;
  static constexpr int kStatusInset = 10;
  static constexpr int kStatusSpacing = 8;
  static constexpr int kItemSpacing = 4;

  explicit RecordingControls(RecorderController& controller, QWidget* parent = nullptr);

  // Whether `part` belongs to this row.
  static bool holds(BarPart part);
  // The widget of `part`, made when first asked for.
  QWidget* part(BarPart part);
  // Lets the widget of `part` go; the row is empty once every part has gone.
  void forget(BarPart part);
  bool isEmpty() const { return parts_.empty(); }

  // Texts and looks from `state` for the parts in `shown`; the others keep what they showed.
  void setState(const RecorderBarState& state, std::span<const BarPart> shown);
  // Where the look stands between recording (0) and paused (1): the dot's colour and pulse, and
  // "Pause" turning into "Resume" (or back, towards the items' own look).
  void setPausedLook(double look);
  // The microphone's level, for the level part now and when it next comes.
  void setLevel(double level);

  QLabel* elapsedLabel() const { return elapsed_; }
  RecordingMicLevel* micLevel() const { return micLevel_; }
  QLabel* startedByLabel() const { return startedBy_; }
  QLabel* faultLabel() const { return fault_; }
  QLabel* pausedLabel() const { return paused_; }
  BarItem* pauseItem() const { return pause_; }
  BarItem* stopItem() const { return stop_; }
  BarItem* discardItem() const { return discard_; }
  QWidget* confirmDeleteButton() const { return confirmDelete_; }
  QWidget* keepButton() const { return keep_; }
  // The dot's opacity now; 0 without the status group.
  double dotOpacity() const;
  bool dotPulses() const;

 private:
  QWidget* makeStatus();
  QWidget* makeItems();
  QWidget* makeQuestion();

  RecorderController& controller_;
  std::map<BarPart, QWidget*> parts_;
  RecordingDot* dot_ = nullptr;
  RecordingMicLevel* micLevel_ = nullptr;
  double level_ = 0;
  QLabel *elapsed_ = nullptr, *startedBy_ = nullptr, *fault_ = nullptr, *paused_ = nullptr;
  BarItem *pause_ = nullptr, *stop_ = nullptr, *discard_ = nullptr;
  QWidget *confirmDelete_ = nullptr, *keep_ = nullptr;
  // The items' own look: "Resume" while paused.
  bool itemsPaused_ = false;
};

}  // namespace vx
