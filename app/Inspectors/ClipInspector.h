#pragma once
// The inspector of one video clip: where it sits, mute, speed, what lies beyond its edges, split at
// the playhead and delete. Shows "Clip not found" while the clip does not exist.

#include <QWidget>
#include <optional>
#include <vector>

#include "app/Model/RowBuilder.h"
#include "appmodel/Observable.h"
#include "core/Util/UUID.h"

class QLabel;

namespace vx {

class OpenDocument;
class EmptyStateView;
class EditorPreview;
class LabeledSlider;
class StyledButton;
class Toggle2;

class ClipInspector : public QWidget {
 public:
  ClipInspector(OpenDocument& document, EditorPreview& preview, UUID clipID, QWidget* parent = nullptr);

  void sync();

  const UUID& clipID() const { return clipID_; }
  bool showsEmptyState() const;
  QLabel* rangeLabel() const { return range_; }
  QLabel* lengthLabel() const { return length_; }
  QLabel* headroomLabel() const { return headroom_; }
  LabeledSlider* rateSlider() const { return rate_; }
  Toggle2* muteToggle() const { return mute_; }
  const std::vector<StyledButton*>& presetButtons() const { return presets_; }
  StyledButton* splitButton() const { return split_; }
  StyledButton* deleteButton() const { return delete_; }
  StyledButton* doneButton() const { return done_; }

 private:
  OpenDocument& document_;
  EditorPreview& preview_;
  UUID clipID_;
  QWidget* panels_ = nullptr;
  EmptyStateView* empty_ = nullptr;
  QLabel* range_ = nullptr;
  QLabel* length_ = nullptr;
  QLabel* headroom_ = nullptr;
  std::optional<RowBuilder> rows_;
  LabeledSlider* rate_ = nullptr;
  Toggle2* mute_ = nullptr;
  std::vector<StyledButton*> presets_;
  StyledButton* split_ = nullptr;
  StyledButton* delete_ = nullptr;
  StyledButton* done_ = nullptr;
  Subscription subscription_;
};

}  // namespace vx
