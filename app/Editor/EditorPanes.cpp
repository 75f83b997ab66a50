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
#include "app/Preview/PreviewController.h"
#include "app/Timeline/TimelineView.h"

namespace vx::EditorPanes {

namespace {

constexpr int kSheetWidth = 420;

}  // namespace

QWidget* timeline(AppModel& model, PreviewController& controller, QWidget* parent) {
  auto* view = new TimelineView(model, controller, parent);
  view->setObjectName(QStringLiteral("timelinePane"));
  return view;
}

QWidget* inspector(AppModel& model, PreviewController& controller, Binding<EditorTool> tool, QWidget* parent) {
  auto* pane = new InspectorPane(model, controller, std::move(tool), parent);
  pane->setObjectName(QStringLiteral("inspectorPane"));
  return pane;
}

void toolChanged(QWidget* inspector) {
  if (auto* pane = dynamic_cast<InspectorPane*>(inspector)) pane->toolDidChange();
}

QDialog* voiceover(AppModel&, QWidget* parent) {
  auto* sheet = new QDialog(parent, Qt::Sheet | Qt::Dialog);
  sheet->setObjectName(QStringLiteral("voiceoverSheet"));
  sheet->setWindowTitle(QStringLiteral("Voiceover"));
  sheet->setWindowModality(Qt::WindowModal);
  sheet->setAttribute(Qt::WA_DeleteOnClose);
  sheet->setFixedWidth(kSheetWidth);
  auto* layout = new QVBoxLayout(sheet);
  layout->setContentsMargins(24, 24, 24, 24);
  layout->setSpacing(16);
  layout->addWidget(plainLabel(QStringLiteral("Voiceover"), Theme::Typography::title(), Theme::text, sheet));
  auto* line = plainLabel(QStringLiteral("Narration drafted from the recording and spoken by a voice comes here."),
                          Theme::Typography::body(), Theme::textSecondary, sheet);
  line->setWordWrap(true);
  layout->addWidget(line);
  auto* close = new StyledButton(QStringLiteral("Done"), PrimaryButtonStyle{}, sheet);
  QObject::connect(close, &QAbstractButton::clicked, sheet, &QDialog::accept);
  auto* row = new QHBoxLayout();
  row->addStretch(1);
  row->addWidget(close);
  layout->addLayout(row);
  return sheet;
}

}  // namespace vx::EditorPanes
