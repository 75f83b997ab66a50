#include "app/Editor/EditorKeyFilter.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QTextEdit>

#include "app/DesignSystem/FocusRing.h"
#include "app/DesignSystem/GestureSlider.h"
#include "app/DesignSystem/SegmentedChoice.h"
#include "app/Editor/EditorKeys.h"
#include "appmodel/AppModel.h"
#include "appmodel/OpenDocument.h"

namespace vx {

namespace {

EditorKeys::Key keyOf(int key) {
  switch (key) {
    case Qt::Key_Backspace:
      return EditorKeys::Key::deleteBackward;
    case Qt::Key_Delete:
      return EditorKeys::Key::deleteForward;
    case Qt::Key_Left:
      return EditorKeys::Key::left;
    case Qt::Key_Right:
      return EditorKeys::Key::right;
    case Qt::Key_Escape:
      return EditorKeys::Key::escape;
    default:
      return EditorKeys::Key::other;
  }
}

bool isDescendant(const QObject* child, const QObject* ancestor) {
  for (const QObject* o = child; o; o = o->parent())
    if (o == ancestor) return true;
  return false;
}

}  // namespace

EditorKeyFilter::EditorKeyFilter(Target target) : target_(std::move(target)) { qApp->installEventFilter(this); }

EditorKeyFilter::~EditorKeyFilter() {
  if (qApp) qApp->removeEventFilter(this);
}

bool EditorKeyFilter::isTextField(const QWidget* widget) {
  return qobject_cast<const QLineEdit*>(widget) || qobject_cast<const QTextEdit*>(widget) ||
         qobject_cast<const QPlainTextEdit*>(widget) || qobject_cast<const QAbstractSpinBox*>(widget);
}

bool EditorKeyFilter::editorIsActive() const {
  return target_.editor && target_.editor->isVisible() && QApplication::activeWindow() == target_.editor->window();
}

bool EditorKeyFilter::sheetOpen() const {
  if (QApplication::activeModalWidget()) return true;
  if (!target_.editor) return false;
  for (const QDialog* dialog : target_.editor->window()->findChildren<QDialog*>(Qt::FindDirectChildrenOnly))
    if (dialog->isVisible()) return true;
  return false;
}

bool EditorKeyFilter::editingText() const {
  const QWidget* focus = QApplication::focusWidget();
  return focus && isTextField(focus) && target_.editor && focus->window() == target_.editor->window();
}

bool EditorKeyFilter::focusTakesArrows() const {
  const QWidget* focus = QApplication::focusWidget();
  if (!focus || !target_.editor || focus->window() != target_.editor->window()) return false;
  const bool movesWithArrows =
      dynamic_cast<const GestureSlider*>(focus) || dynamic_cast<const SegmentedChoice*>(focus);
  return movesWithArrows && FocusRing::shows(*focus);
}

bool EditorKeyFilter::eventFilter(QObject* watched, QEvent* event) {
  const QEvent::Type type = event->type();
  if (type != QEvent::KeyPress && type != QEvent::MouseButtonPress) return false;
  if (!watched->isWidgetType()) return false;
  if (event == lastEvent_ && lastReceiver_ && watched != lastReceiver_ && isDescendant(lastReceiver_, watched))
    return false;
  lastEvent_ = event;
  lastReceiver_ = watched;
  if (target_.paletteShown && target_.paletteShown()) return false;

  const EditorKeys::Context context{.editorWindowActive = editorIsActive(),
                                    .sheetOpen = sheetOpen(),
                                    .editingText = editingText(),
                                    .focusTakesArrows = focusTakesArrows()};
  if (type == QEvent::MouseButtonPress) {
    const auto* press = static_cast<QMouseEvent*>(event);
    if (press->button() != Qt::LeftButton) return false;
    bool onTextField = false;
    for (const QWidget* w = static_cast<QWidget*>(watched); w; w = w->parentWidget()) {
      if (isTextField(w)) onTextField = true;
      if (w->isWindow()) break;
    }
    if (EditorKeys::pressEndsEditing(context, onTextField)) {
      if (QWidget* focus = QApplication::focusWidget()) focus->clearFocus();
    }
    return false;
  }

  const auto* key = static_cast<QKeyEvent*>(event);
  const Qt::KeyboardModifiers mods = key->modifiers();
  const EditorKeys::Press press{.key = keyOf(key->key()),
                                .shift = mods.testFlag(Qt::ShiftModifier),
                                .control = mods.testFlag(Qt::ControlModifier),
                                .alt = mods.testFlag(Qt::AltModifier),
                                .meta = mods.testFlag(Qt::MetaModifier)};
  std::optional<int> fps;
  if (target_.model && target_.model->document().project->has_value())
    fps = static_cast<int>((*target_.model->document().project)->export_.fps);
  const EditorKeys::Decision decision = EditorKeys::decide(press, context, fps);
  switch (decision.action) {
    case EditorKeys::Action::pass:
      return false;
    case EditorKeys::Action::endEditing:
      if (QWidget* focus = QApplication::focusWidget()) focus->clearFocus();
      return true;
    case EditorKeys::Action::deleteSelected:
      return target_.model && target_.model->deleteSelected();
    case EditorKeys::Action::step:
      if (target_.model) target_.model->document().isPlaying.set(false);
      if (target_.step) target_.step(decision.frames);
      return true;
  }
  return false;
}

}  // namespace vx
