#pragma once
// "Captions": building the lines from the transcript or the narration, their look, and the SubRip
// export. Every control shows the stored track; each change is one edit.

#include <QWidget>
#include <optional>
#include <vector>

#include "app/Model/RowBuilder.h"
#include "appmodel/Observable.h"

class QLabel;

namespace vx {

class AppModel;
class ColorPicker;
class ColorWell;
class FieldMenu;
class LabeledSlider;
class SegmentedChoice;
class StyledButton;
class SubtitleSavePanel;
class Toggle2;
class InspectorRow;

class CaptionsPanel : public QWidget {
 public:
  CaptionsPanel(AppModel& model, ColorPicker& colours, SubtitleSavePanel& savePanel,
                QWidget* parent = nullptr);

  void sync();
  // Asks for a file and writes the cues there; a cancelled dialog writes nothing.
  void exportSRT();

  StyledButton* transcriptButton() const { return transcript_; }
  StyledButton* narrationButton() const { return narration_; }
  StyledButton* exportButton() const { return export_; }
  Toggle2* showToggle() const { return show_; }
  Toggle2* backgroundToggle() const { return background_; }
  InspectorRow* highlightRow() const { return highlightRow_; }
  QLabel* footer() const { return footer_; }
  LabeledSlider* sizeSlider() const { return size_; }

 private:
  AppModel& model_;
  SubtitleSavePanel& savePanel_;
  StyledButton* transcript_ = nullptr;
  StyledButton* narration_ = nullptr;
  StyledButton* export_ = nullptr;
  Toggle2* show_ = nullptr;
  Toggle2* background_ = nullptr;
  InspectorRow* highlightRow_ = nullptr;
  QLabel* footer_ = nullptr;
  LabeledSlider* size_ = nullptr;
  std::optional<RowBuilder> rows_;
  std::vector<std::function<void()>> syncs_;
  Subscription project_;
};

}  // namespace vx
