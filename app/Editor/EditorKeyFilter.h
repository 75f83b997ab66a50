#pragma once
// The editor's key handling: one application event filter while the editor is on screen. It
// gives Delete and the arrows to the editor (EditorKeys decides) and ends the editing of a text
// field on Escape or on a press outside every text field, so that a field commits its text.

#include <QObject>
#include <QPointer>
#include <functional>

class QWidget;

namespace vx {

class AppModel;

class EditorKeyFilter : public QObject {
 public:
  struct Target {
    AppModel* model = nullptr;
    // The editor's window: keys act only while it is the active window and no sheet covers it.
    QWidget* editor = nullptr;
    // While the palette is shown its field takes the keys, Escape included.
    std::function<bool()> paletteShown;
    // The preview's frame step.
    std::function<void(int frames)> step;
  };

  // Installs itself on the application; removed again when destroyed.
  explicit EditorKeyFilter(Target target);
  ~EditorKeyFilter() override;

  // A focused line edit, text edit, plain text edit or spin box: a text field being edited.
  static bool isTextField(const QWidget* widget);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  bool editorIsActive() const;
  bool sheetOpen() const;
  bool editingText() const;
  bool focusTakesArrows() const;

  Target target_;
  // The last event handled and where it was first delivered: Qt hands a key or a press that
  // nobody took on to the parents, and a filter on the application sees each of those again.
  const QEvent* lastEvent_ = nullptr;
  QPointer<QObject> lastReceiver_;
};

}  // namespace vx
