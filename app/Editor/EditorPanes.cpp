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

namespace vx::EditorPanes {

namespace {

constexpr int kPaneMargin = 16;
constexpr int kSheetWidth = 420;

QString qText(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

class PaneStandIn : public QWidget {
 public:
  PaneStandIn(QColor fill, QWidget* parent) : QWidget(parent), fill_(fill) {}

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.fillRect(rect(), fill_);
  }

 private:
  QColor fill_;
};

class InspectorStandIn : public PaneStandIn {
 public:
  InspectorStandIn(Binding<EditorTool> tool, QWidget* parent) : PaneStandIn(Theme::surface, parent), tool_(std::move(tool)) {
    setObjectName(QStringLiteral("inspectorPane"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(kPaneMargin, kPaneMargin, kPaneMargin, kPaneMargin);
    layout->setSpacing(6);
    title_ = plainLabel(QString(), Theme::Typography::headline(), Theme::text, this);
    title_->setObjectName(QStringLiteral("inspectorTitle"));
    layout->addWidget(title_);
    layout->addWidget(plainLabel(QStringLiteral("The controls of this tool come here."), Theme::Typography::caption(),
                                 Theme::textTertiary, this));
    layout->addStretch(1);
    sync();
  }
  void sync() { title_->setText(qText(EditorTools::railTitle(tool_.get()))); }

 private:
  Binding<EditorTool> tool_;
  QLabel* title_;
};

}  // namespace

QWidget* timeline(AppModel&, PreviewController&, QWidget* parent) {
  auto* pane = new PaneStandIn(Theme::surface, parent);
  pane->setObjectName(QStringLiteral("timelinePane"));
  auto* layout = new QVBoxLayout(pane);
  layout->setContentsMargins(kPaneMargin, kPaneMargin, kPaneMargin, kPaneMargin);
  layout->addWidget(plainLabel(QStringLiteral("Timeline"), Theme::Typography::caption(), Theme::textTertiary, pane));
  layout->addStretch(1);
  return pane;
}

QWidget* inspector(AppModel&, PreviewController&, Binding<EditorTool> tool, QWidget* parent) {
  return new InspectorStandIn(std::move(tool), parent);
}

void toolChanged(QWidget* inspector) {
  if (auto* standIn = dynamic_cast<InspectorStandIn*>(inspector)) standIn->sync();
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
