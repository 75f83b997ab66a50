#include "app/Inspectors/TextInspector.h"

#include <QHBoxLayout>
#include <QLineEdit>

#include "app/DesignSystem/ColorWell.h"
#include "app/DesignSystem/FieldMenu.h"
#include "app/DesignSystem/GhostButtonStyle.h"
#include "app/DesignSystem/InspectorRow.h"
#include "app/DesignSystem/LabeledSlider.h"
#include "app/DesignSystem/Panel.h"
#include "app/DesignSystem/SecondaryButtonStyle.h"
#include "app/DesignSystem/StyledButton.h"
#include "app/DesignSystem/Toggle2.h"
#include "app/Inspectors/BindingAdapters.h"
#include "app/Inspectors/ItemBinding.h"
#include "app/Inspectors/TextInspectorState.h"
#include "app/Model/InspectorLayout.h"
#include "app/Model/ModelGestures.h"
#include "appmodel/OpenDocument.h"

namespace vx {

using namespace InspectorLayout;

namespace {

constexpr int kTextMenuWidth = 130;

QLineEdit* roundedField(const QString& placeholder) {
  auto* field = new QLineEdit;
  field->setPlaceholderText(placeholder);
  field->setFont(Theme::systemFont(12, QFont::Normal));
  field->setStyleSheet(
      QStringLiteral("QLineEdit{background:%1;color:%2;border:1px solid %3;border-radius:5px;"
                     "padding:3px 6px}")
          .arg(Theme::surfaceRaised.name(), Theme::text.name(), Theme::strokeStrong.name(QColor::HexArgb)));
  return field;
}

void setFieldText(QLineEdit* field, const std::string& value) {
  const QString shown = qtText(value);
  if (field->text() != shown) field->setText(shown);
}

}  // namespace

TextInspector::TextInspector(OpenDocument& document, EditorPreview& preview, ColorPicker& colours,
                             QWidget* parent)
    : QWidget(parent), document_(document), preview_(preview), colours_(colours) {
  stack_ = panelStack(this);
  QVBoxLayout* add = nullptr;
  QWidget* addContent = contentColumn(8, &add);
  draft_ = roundedField(QStringLiteral("Text"));
  draft_->setText(QString::fromUtf8(TextInspectorState::kDraftText));
  add->addWidget(draft_);
  auto* buttons = new QHBoxLayout;
  buttons->setSpacing(6);
  const std::pair<const char*, TextInspectorState::AddKind> kinds[] = {
      {"Title", TextInspectorState::AddKind::title},
      {"Callout", TextInspectorState::AddKind::callout},
      {"Command", TextInspectorState::AddKind::command}};
  for (const auto& [label, kind] : kinds) {
    auto* button = new StyledButton(QString::fromUtf8(label), SecondaryButtonStyle{});
    const auto k = kind;
    connect(button, &QAbstractButton::clicked, this,
            [this, k] { TextEdits::add(document_, preview_, k, draft_->text().toStdString()); });
    adds_.push_back(button);
    buttons->addWidget(button);
  }
  buttons->addStretch(1);
  add->addLayout(buttons);
  stack_->addWidget(new Panel(addContent, QStringLiteral("Add")));
  intro_ = new TitleCardPanel(document, true, colours);
  stack_->addWidget(intro_);
  outro_ = new TitleCardPanel(document, false, colours);
  stack_->addWidget(outro_);

  const auto resync = [this](const auto&) { sync(); };
  subscriptions_.push_back(document.project.subscribe(resync));
  subscriptions_.push_back(document.selection.subscribe(resync));
  sync();
}

TextInspector::~TextInspector() { subscriptions_.clear(); }

void TextInspector::sync() {
  intro_->sync();
  outro_->sync();
  const auto overlay = TextInspectorState::selected(document_.project.get(), document_.selection.get());
  const std::optional<UUID> id = overlay ? std::optional(overlay->id) : std::nullopt;
  if (id != editing_) rebuildEditor();
  if (editorRows_) editorRows_->sync();
  if (colour_) colour_->sync();
}

void TextInspector::rebuildEditor() {
  if (editor_) {
    stack_->removeWidget(editor_);
    editor_->hide();
    editor_->deleteLater();
  }
  editor_ = nullptr;
  editorSliders_.clear();
  editorRows_.reset();
  colour_ = nullptr;
  const auto overlay = TextInspectorState::selected(document_.project.get(), document_.selection.get());
  editing_ = overlay ? std::optional(overlay->id) : std::nullopt;
  if (!overlay) return;
  namespace S = TextInspectorState;
  QVBoxLayout* column = nullptr;
  QWidget* content = contentColumn(12, &column);
  editorRows_.emplace(continuousEditing(document_), kTextMenuWidth);
  for (QWidget* row : editorRows_->make(TextEdits::editorRows(document_, *overlay))) column->addWidget(row);
  editorSliders_ = editorRows_->sliders();
  const RGBAColor built = overlay->color;
  const UUID id = overlay->id;
  colour_ =
      new ColorWell({[built] { return qColor(built); },
                     [this, id](const QColor& c) { TextEdits::setColour(document_, id, rgbaColor(c)); }},
                    true, colours_);
  column->addWidget(new InspectorRow(QStringLiteral("Colour"), colour_));
  auto* remove = new StyledButton(QStringLiteral("Delete"), GhostButtonStyle{});
  remove->setSymbol(QStringLiteral("trash"));
  connect(remove, &QAbstractButton::clicked, this, [this, id] { TextEdits::remove(document_, id); });
  column->addWidget(remove, 0, Qt::AlignLeft);
  editor_ = new Panel(content, qtText(std::string(overlay->kind.displayName())));
  stack_->addWidget(editor_);
}

TitleCardPanel::TitleCardPanel(OpenDocument& document, bool intro, ColorPicker& colours, QWidget* parent)
    : QWidget(parent), document_(document), intro_(intro) {
  namespace S = TextInspectorState;
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  QVBoxLayout* column = nullptr;
  QWidget* content = contentColumn(12, &column);
  const QString title = intro ? QStringLiteral("Intro") : QString::fromUtf8(S::kOutroTitle);
  OpenDocument* m = &document;
  const auto present = [m, intro] {
    const auto& p = m->project.get();
    return p && (intro ? p->intro : p->outro).has_value();
  };
  toggle_ =
      new Toggle2(QStringLiteral("Show ") + title.toLower(), std::nullopt,
                  {present, [m, intro](const bool& on) {
                     TextEdits::setCard(*m, intro, on ? std::optional(S::defaultCard(intro)) : std::nullopt);
                   }});
  column->addWidget(toggle_);
  rows_ = new QWidget;
  auto* rows = new QVBoxLayout(rows_);
  rows->setContentsMargins(0, 0, 0, 0);
  rows->setSpacing(12);
  title_ = roundedField(QStringLiteral("Title"));
  subtitle_ = roundedField(QStringLiteral("Subtitle"));
  const auto titleField = std::make_shared<const CustomBinding<std::string>>(
      TextEdits::cardField(document, intro, &TitleCard::text));
  const auto subtitleField = std::make_shared<const CustomBinding<std::string>>(
      TextEdits::cardField(document, intro, &TitleCard::subtitle));
  connect(title_, &QLineEdit::textEdited, this,
          [titleField](const QString& t) { titleField->set(t.toStdString()); });
  connect(subtitle_, &QLineEdit::textEdited, this,
          [subtitleField](const QString& t) { subtitleField->set(t.toStdString()); });
  rows->addWidget(title_);
  rows->addWidget(subtitle_);
  cardRows_.emplace(continuousEditing(document), kTextMenuWidth);
  for (QWidget* row : cardRows_->make(TextEdits::cardRows(document, intro))) rows->addWidget(row);
  const auto colourBinding = [m, intro](RGBAColor TitleCard::*field) {
    auto shared = std::make_shared<const CustomBinding<RGBAColor>>(TextEdits::cardField(*m, intro, field));
    return Binding<QColor>{[shared] { return qColor(shared->get()); },
                           [shared](const QColor& c) { shared->set(rgbaColor(c)); }};
  };
  background_ = new ColorWell(colourBinding(&TitleCard::background), false, colours);
  textColour_ = new ColorWell(colourBinding(&TitleCard::textColor), false, colours);
  auto* wells = new QHBoxLayout;
  wells->addWidget(new InspectorRow(QStringLiteral("Background"), background_), 1);
  wells->addWidget(textColour_);
  rows->addLayout(wells);
  column->addWidget(rows_);
  outer->addWidget(new Panel(content, title));
}

void TitleCardPanel::sync() {
  const auto& p = document_.project.get();
  const auto card = p ? (intro_ ? p->intro : p->outro) : std::nullopt;
  toggle_->sync();
  rows_->setVisible(card.has_value());
  if (!card) return;
  setFieldText(title_, card->text);
  setFieldText(subtitle_, card->subtitle);
  cardRows_->sync();
  background_->sync();
  textColour_->sync();
}

}  // namespace vx
