#pragma once
// Where the editor gets its timeline, its inspector and its voiceover sheet. Until the voiceover
// panel exists this makes a stand-in sheet that says what will be there.

#include <functional>

#include "app/DesignSystem/Choice.h"
#include "app/Model/EditorTool.h"

class QDialog;
class QWidget;

namespace vx {

class AppModel;
class PreviewController;

namespace EditorPanes {

QWidget* timeline(AppModel& model, PreviewController& controller, QWidget* parent);
// The height a timeline made above needs to show every lane that holds something, and a call for
// when that changes.
double timelineWantedHeight(const QWidget* timeline);
void onTimelineWantedHeightChange(QWidget* timeline, std::function<void()> changed);
QWidget* inspector(AppModel& model, PreviewController& controller, Binding<EditorTool> tool, QWidget* parent);
// Tells an inspector made above that the editor's tool changed.
void toolChanged(QWidget* inspector);
// A window-modal sheet, closed by its own button; deleted when closed.
QDialog* voiceover(AppModel& model, QWidget* parent);

}  // namespace EditorPanes

}  // namespace vx
