#pragma once
// The transcript tool's inspector: the start panel (Transcribe), the clean-up rows and the words,
// then the captions panel. The word selection and the correction belong to the inspector alone.
// Paragraph widgets are rebuilt only when the placed words change; selection and playhead changes
// repaint the chips they touch.

#include <QWidget>
#include <memory>
#include <vector>

#include "app/Inspectors/TranscriptState.h"
#include "appmodel/Observable.h"

class QLabel;
class QLineEdit;
class QProgressBar;
class QShortcut;
class QVBoxLayout;

namespace vx {

class AppModel;
class CaptionsPanel;
class ColorPicker;
class EditorPreview;
class Panel;
class StyledButton;
class SubtitleSavePanel;
class WordParagraph;

class TranscriptInspector : public QWidget {
 public:
  // Without a save panel the system's save dialog is used.
  TranscriptInspector(AppModel& model, EditorPreview& preview, ColorPicker& colours,
                      SubtitleSavePanel* savePanel = nullptr, QWidget* parent = nullptr);
  ~TranscriptInspector() override;

  void sync();
  const TranscriptState::WordSelection& wordSelection() const { return state_; }
  const std::vector<TimelineWord>& words() const { return words_; }
  const std::vector<WordParagraph*>& paragraphWidgets() const { return paragraphs_; }

  // The actions, as their buttons run them.
  void tapWord(std::size_t index, TranscriptState::Modifiers modifiers);
  void doubleTapWord(std::size_t index);
  void beginEdit();
  void applyEdit();
  void cancelEdit();
  void deleteSelection();
  void clearSelection();

  StyledButton* transcribeButton() const { return transcribe_; }
  QLabel* noMicrophoneLabel() const { return noMicrophone_; }
  QProgressBar* progressBar() const { return progress_; }
  QLabel* helpLabel() const { return help_; }
  QWidget* selectionBar() const { return selectionBar_; }
  QLabel* selectionLabel() const { return selectionCount_; }
  QWidget* correctionEditor() const { return editor_; }
  QLineEdit* correctionField() const { return field_; }
  StyledButton* saveButton() const { return save_; }
  StyledButton* fillerButton() const { return fillerApply_; }
  StyledButton* pauseButton() const { return pauseApply_; }
  QLabel* fillerDetail() const { return fillerDetail_; }
  QLabel* pauseDetail() const { return pauseDetail_; }
  Panel* startPanel() const { return start_; }
  Panel* wordsPanel() const { return wordsPanel_; }
  CaptionsPanel* captions() const { return captions_; }

 private:
  void rebuildParagraphs();
  void syncHeader();
  void syncCurrent();

  AppModel& model_;
  EditorPreview& preview_;
  std::unique_ptr<SubtitleSavePanel> ownSavePanel_;
  TranscriptState::WordSelection state_;
  std::vector<TimelineWord> words_;
  std::vector<WordParagraph*> paragraphs_;
  std::optional<std::size_t> current_;

  Panel* start_ = nullptr;
  StyledButton* transcribe_ = nullptr;
  QLabel* noMicrophone_ = nullptr;
  QWidget* progressRow_ = nullptr;
  QProgressBar* progress_ = nullptr;
  QLabel* percent_ = nullptr;
  Panel* cleanup_ = nullptr;
  StyledButton* fillerApply_ = nullptr;
  StyledButton* pauseApply_ = nullptr;
  QLabel* fillerDetail_ = nullptr;
  QLabel* pauseDetail_ = nullptr;
  Panel* wordsPanel_ = nullptr;
  QLabel* help_ = nullptr;
  QWidget* selectionBar_ = nullptr;
  QLabel* selectionCount_ = nullptr;
  QWidget* editor_ = nullptr;
  QLineEdit* field_ = nullptr;
  StyledButton* save_ = nullptr;
  QVBoxLayout* paragraphColumn_ = nullptr;
  std::vector<QShortcut*> cutKeys_;
  CaptionsPanel* captions_ = nullptr;
  Subscription project_;
  Subscription progressSub_;
  Subscription time_;
};

}  // namespace vx
