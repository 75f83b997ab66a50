#pragma once
// The agent settings panel shown in the settings window's MCP tab. It keeps its own state and
// reads and changes the agent settings itself; the settings window passes it nothing.

#include <QWidget>

namespace vx {

class Panel;

class MCPPanel : public QWidget {
 public:
  explicit MCPPanel(QWidget* parent = nullptr);

  static constexpr const char* kTitle = "MCP";

  Panel* panel() const { return panel_; }

 private:
  Panel* panel_;
};

}  // namespace vx
