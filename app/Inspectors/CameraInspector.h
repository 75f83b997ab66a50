#pragma once
// The camera tool's inspector: "AI Director", "Layout" with its switching block, "Camera", the
// camera moves and "Camera effects". Without a camera track only "Layout" shows. Built once per
// showing; every change of the project or of the model's jobs updates it in place.

#include <QWidget>
#include <optional>
#include <vector>

#include "app/Inspectors/CameraSwitchingState.h"
#include "app/Model/RowBuilder.h"
#include "appmodel/Observable.h"

class QLabel;
class QProgressBar;
class QToolButton;
class QVBoxLayout;

namespace vx {

class AppModel;
class FieldMenu;
class FileOpenPanel;
class EditorPreview;
class LabeledSlider;
class LayoutTiles;
class Panel;
class SegmentedChoice;
class StyledButton;
class Toggle2;

class CameraInspector : public QWidget {
 public:
  CameraInspector(AppModel& model, EditorPreview& preview, FileOpenPanel& files,
                  QWidget* parent = nullptr);
  ~CameraInspector() override;

  void sync();

  Panel* directorPanel() const { return director_; }
  Panel* layoutPanel() const { return layout_; }
  Panel* bubblePanel() const { return bubble_; }
  Panel* effectsPanel() const { return effects_; }
  Panel* switchPanel() const { return switchPanel_; }
  Panel* movesPanel() const { return movesPanel_; }
  StyledButton* switchOpener() const { return switchOpener_; }
  StyledButton* movesOpener() const { return movesOpener_; }
  StyledButton* directButton() const { return direct_; }
  QWidget* directorProgressRow() const { return directorRunning_; }
  QLabel* resultLabel() const { return result_; }
  QLabel* notesLabel() const { return notes_; }
  QLabel* hintLabel() const { return hint_; }
  LayoutTiles* tiles() const { return tiles_; }
  QToolButton* addCueButton() const { return addCue_; }
  QToolButton* lookButton() const { return look_; }
  QWidget* faceProgressRow() const { return faceRow_; }
  // The menu's action for `scene`, or the look menu's actions.
  QWidget* cueRows() const { return cueRows_; }
  QWidget* moveRows() const { return moveRows_; }
  Toggle2* faceTrackingToggle() const { return faceTracking_; }
  Toggle2* hideWhenSilentToggle() const { return hideWhenSilent_; }
  LabeledSlider* timingSlider() const { return timing_; }

  void loadLUT();

 private:
  void buildDirector();
  void buildLayout();
  void buildSwitching();
  void buildBubble();
  void buildMoves();
  void buildEffects();
  void syncDirector();
  void syncRows();
  void syncLookMenu();

  AppModel& model_;
  EditorPreview& preview_;
  FileOpenPanel& files_;
  bool showsSwitching_ = false;
  bool showsMoves_ = false;
  QVBoxLayout* stack_ = nullptr;

  Panel* director_ = nullptr;
  SegmentedChoice* style_ = nullptr;
  QLabel* styleText_ = nullptr;
  StyledButton* direct_ = nullptr;
  QWidget* directorRunning_ = nullptr;
  QProgressBar* directorProgress_ = nullptr;
  QLabel* stage_ = nullptr;
  QLabel* result_ = nullptr;
  QLabel* notes_ = nullptr;

  Panel* layout_ = nullptr;
  QLabel* noCamera_ = nullptr;
  LayoutTiles* tiles_ = nullptr;
  QLabel* hint_ = nullptr;

  StyledButton* switchOpener_ = nullptr;
  Panel* switchPanel_ = nullptr;
  QToolButton* addCue_ = nullptr;
  QWidget* cueRows_ = nullptr;
  std::vector<CameraSwitchingState::CueRow> cuesShown_;

  Panel* bubble_ = nullptr;
  QWidget* shapeRow_ = nullptr;
  QWidget* customSpot_ = nullptr;
  LabeledSlider* timing_ = nullptr;
  Toggle2* smartFraming_ = nullptr;

  StyledButton* movesOpener_ = nullptr;
  Panel* movesPanel_ = nullptr;
  QToolButton* addMove_ = nullptr;
  QWidget* moveRows_ = nullptr;
  std::vector<CameraSwitchingState::MoveRow> movesShown_;

  Panel* effects_ = nullptr;
  Toggle2* faceTracking_ = nullptr;
  QWidget* faceRow_ = nullptr;
  QProgressBar* faceProgress_ = nullptr;
  LabeledSlider* faceZoom_ = nullptr;
  Toggle2* hideWhenSilent_ = nullptr;
  QToolButton* look_ = nullptr;
  LabeledSlider* strength_ = nullptr;

  std::optional<RowBuilder> rows_;
  std::vector<Subscription> subscriptions_;
};

}  // namespace vx
