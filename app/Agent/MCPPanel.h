#pragma once
// Stand-in for the agent settings panel.

#include <QWidget>

namespace vx {
class MCPPanel : public QWidget {
 public:
  explicit MCPPanel(QWidget* parent = nullptr);
};
}  // namespace vx
