#include "app/Agent/MCPPanel.h"

namespace vx {
MCPPanel::MCPPanel(QWidget* parent) : QWidget(parent) { setObjectName(QStringLiteral("mcpPanel")); }
}  // namespace vx
