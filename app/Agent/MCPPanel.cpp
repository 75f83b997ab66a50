#include "app/Agent/MCPPanel.h"

#include <QLabel>
#include <QVBoxLayout>

#include "app/DesignSystem/Panel.h"
#include "app/DesignSystem/PlainText.h"
#include "app/DesignSystem/Theme.h"

namespace vx {

namespace {

constexpr double kTextPoints = 11;
constexpr const char* kDescription =
    "Agents connect through vexmara-mcp, the bridge installed beside Vexmara, to record and edit demos for "
    "you.";

}  // namespace

MCPPanel::MCPPanel(QWidget* parent) : QWidget(parent) {
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  auto* text = plainLabel(QString::fromUtf8(kDescription), Theme::systemFont(kTextPoints, QFont::Normal),
                          Theme::textSecondary);
  text->setWordWrap(true);
  panel_ = new Panel(text, QString::fromUtf8(kTitle));
  column->addWidget(panel_);
}

}  // namespace vx
