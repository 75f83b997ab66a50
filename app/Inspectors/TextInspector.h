#pragma once
// The text tool's inspector: "Add" (the draft text and the three add buttons), the intro and outro
// card panels, and the editor of the selected overlay. The editor is built anew for each overlay
// selected; project edits update the controls in place.

#include <QWidget>
#include <optional>
#include <vector>

#include "app/Model/RowBuilder.h"
#include "appmodel/Observable.h"
#include "core/Util/UUID.h"

class QLineEdit;
class QVBoxLayout;

namespace vx {

class OpenDocument;
class ColorPicker;
class ColorWell;
class FieldMenu;
class EditorPreview;
class LabeledSlider;
class Panel;
class StyledButton;
class TitleCardPanel;
class Toggle2;

class TextInspector : public QWidget {
 public:
  TextInspector(OpenDocument& document, EditorPreview& preview, ColorPicker& colours,
                QWidget* parent = nullptr);
  ~TextInspector() override;

  void sync();

  QLineEdit* draftField() const { return draft_; }
  StyledButton* addButton(int index) const { return adds_[static_cast<std::size_t>(index)]; }
  TitleCardPanel* introPanel() const { return intro_; }
  TitleCardPanel* outroPanel() const { return outro_; }
  Panel* editorPanel() const { return editor_; }
  ColorWell* colourWell() const { return colour_; }
  const std::vector<LabeledSlider*>& editorSliders() const { return editorSliders_; }

 private:
  void rebuildEditor();

  OpenDocument& document_;
  EditorPreview& preview_;
  ColorPicker& colours_;
  QVBoxLayout* stack_ = nullptr;
  QLineEdit* draft_ = nullptr;
  std::vector<StyledButton*> adds_;
  TitleCardPanel* intro_ = nullptr;
  TitleCardPanel* outro_ = nullptr;
  Panel* editor_ = nullptr;
  std::optional<UUID> editing_;
  std::vector<LabeledSlider*> editorSliders_;
  std::optional<RowBuilder> editorRows_;
  ColorWell* colour_ = nullptr;
  std::vector<Subscription> subscriptions_;
};

// One title-card panel: its switch and, while the card is on, the card's rows.
class TitleCardPanel : public QWidget {
 public:
  TitleCardPanel(OpenDocument& document, bool intro, ColorPicker& colours, QWidget* parent = nullptr);
  void sync();
  Toggle2* toggle() const { return toggle_; }
  QWidget* rows() const { return rows_; }
  QLineEdit* titleField() const { return title_; }
  ColorWell* backgroundWell() const { return background_; }
  ColorWell* textWell() const { return textColour_; }

 private:
  OpenDocument& document_;
  bool intro_;
  Toggle2* toggle_ = nullptr;
  QWidget* rows_ = nullptr;
  QLineEdit* title_ = nullptr;
  QLineEdit* subtitle_ = nullptr;
  std::optional<RowBuilder> cardRows_;
  ColorWell* background_ = nullptr;
  ColorWell* textColour_ = nullptr;
};

}  // namespace vx
