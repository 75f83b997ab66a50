#pragma once
// One line of the voiceover script: its start and length, the text, and its anchor slider. The row
// edits its line in the panel's working plan through the given calls; it keeps no copy of its own.

#include <QWidget>
#include <functional>

#include "core/Project/VoiceoverSegment.h"

class QLabel;
class QPlainTextEdit;
class QSlider;

namespace vx {

class StyledButton;

class SegmentRow : public QWidget {
 public:
  struct Calls {
    std::function<VoiceoverSegment*()> segment;  // the live line, null once it is gone
    std::function<double()> duration;            // the video's length, 0 without a project
    std::function<void()> onDelete;
    std::function<void()> onChanged;
  };
  explicit SegmentRow(Calls calls, QWidget* parent = nullptr);

  // Shows the line as it is now (after a relayout), leaving the text alone while it is typed in.
  void sync();

  QPlainTextEdit* textEditor() const { return text_; }
  QSlider* anchorSlider() const { return anchor_; }
  QLabel* startLabel() const { return start_; }
  QLabel* lengthLabel() const { return length_; }
  QWidget* generatedMark() const { return generated_; }
  StyledButton* clearButton() const { return clear_; }
  StyledButton* deleteButton() const { return delete_; }

  static constexpr int kAnchorSteps = 1000;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  Calls calls_;
  QLabel* start_ = nullptr;
  QWidget* generated_ = nullptr;
  QLabel* length_ = nullptr;
  StyledButton* delete_ = nullptr;
  QPlainTextEdit* text_ = nullptr;
  QSlider* anchor_ = nullptr;
  StyledButton* clear_ = nullptr;
  bool syncing_ = false;
};

}  // namespace vx
