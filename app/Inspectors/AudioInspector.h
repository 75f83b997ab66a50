#pragma once
// The audio tool's inspector: the "Mixer" (a row per track, the microphone's voice switches, the
// music import) and "Ducking" while the project has a voiceover.

#include <QWidget>
#include <memory>
#include <optional>
#include <vector>

#include "app/Inspectors/AudioInspectorState.h"
#include "app/Model/RowBuilder.h"
#include "appmodel/Observable.h"

class QLabel;
class QVBoxLayout;

namespace vx {

class AppModel;
class FileOpenPanel;
class GestureSlider;
class IconButton;
class LabeledSlider;
class Panel;
class SegmentedChoice;
class StyledButton;
class Toggle2;

class AudioInspector : public QWidget {
 public:
  AudioInspector(AppModel& model, FileOpenPanel& files, QWidget* parent = nullptr);
  ~AudioInspector() override;

  void sync();
  void addMusic();

  struct RowWidgets {
    QWidget* row = nullptr;
    IconButton* mute = nullptr;
    GestureSlider* gain = nullptr;
    QLabel* readout = nullptr;
    std::vector<Toggle2*> toggles;
    std::shared_ptr<RowBuilder> voice;  // the microphone's switches
    SegmentedChoice* strength = nullptr;
  };
  const std::vector<RowWidgets>& rows() const { return rows_; }
  QLabel* emptyLabel() const { return empty_; }
  Panel* duckingPanel() const { return ducking_; }
  StyledButton* musicButton() const { return music_; }

 private:
  void rebuildRows(const std::vector<AudioInspectorState::Row>& rows);

  AppModel& model_;
  FileOpenPanel& files_;
  QLabel* empty_ = nullptr;
  QVBoxLayout* rowStack_ = nullptr;
  std::vector<RowWidgets> rows_;
  std::vector<AudioInspectorState::Row> shown_;
  StyledButton* music_ = nullptr;
  Panel* ducking_ = nullptr;
  std::optional<RowBuilder> duckRows_;
  Subscription subscription_;
};

}  // namespace vx
