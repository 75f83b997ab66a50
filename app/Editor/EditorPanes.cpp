#include "app/Editor/EditorPanes.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

#include "app/DesignSystem/EmptyStateView.h"
#include "app/DesignSystem/PlainText.h"
#include "app/DesignSystem/PrimaryButtonStyle.h"
#include "app/DesignSystem/StyledButton.h"
#include "app/DesignSystem/Theme.h"
#include "app/Inspectors/InspectorPane.h"
#include "app/Panels/VoiceoverPanel.h"
#include "app/Preview/PreviewController.h"
#include "app/Timeline/TimelineView.h"

namespace vx::EditorPanes {

QWidget* timeline(AppModel& model, PreviewController& controller, QWidget* parent) {
  auto* view = new TimelineView(model, controller, parent);
  view->setObjectName(QStringLiteral("timelinePane"));
  return view;
}

double timelineWantedHeight(const QWidget* timeline) {
  const auto* view = dynamic_cast<const TimelineView*>(timeline);
  return view ? view->wantedHeight() : 0;
}

void onTimelineWantedHeightChange(QWidget* timeline, std::function<void()> changed) {
  if (auto* view = dynamic_cast<TimelineView*>(timeline)) view->onWantedHeightChange = std::move(changed);
}

QWidget* inspector(AppModel& model, PreviewController& controller, Binding<EditorTool> tool, QWidget* parent) {
  auto* pane = new InspectorPane(model, controller, std::move(tool), parent);
  pane->setObjectName(QStringLiteral("inspectorPane"));
  return pane;
}

void toolChanged(QWidget* inspector) {
  if (auto* pane = dynamic_cast<InspectorPane*>(inspector)) pane->toolDidChange();
}

QDialog* voiceover(AppModel& model, QWidget* parent) {
  auto* sheet = new VoiceoverPanel(model, VoiceoverServices::make(), parent);
  sheet->setAttribute(Qt::WA_DeleteOnClose);
  return sheet;
}

}  // namespace vx::EditorPanes
