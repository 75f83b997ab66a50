#pragma once
// The agent settings panel shown in the settings window's MCP tab: the switch for agent access,
// the registration texts to copy and the clients answered so far, each with "Forget". The rules
// live in MCPPanelState; this binds them.

#include <QWidget>
#include <filesystem>
#include <optional>
#include <string>

class QAbstractButton;
class QVBoxLayout;

namespace vx {

class MCPConsent;
class Panel;
class Toggle2;

class MCPPanel : public QWidget {
 public:
  explicit MCPPanel(QWidget* parent = nullptr);
  // Over `consent`, naming `bridge` in the copied texts (tests).
  MCPPanel(MCPConsent& consent, std::filesystem::path bridge, QWidget* parent = nullptr);

  static constexpr const char* kTitle = "MCP";

  Panel* panel() const { return panel_; }
  Toggle2* toggle() const { return toggle_; }
  QAbstractButton* claudeCodeButton() const { return claudeCode_; }
  QAbstractButton* desktopButton() const { return desktop_; }
  QAbstractButton* vsCodeButton() const { return vsCode_; }
  // The client rows' Forget buttons, in row order.
  std::vector<QAbstractButton*> forgetButtons() const;
  const std::optional<std::string>& copied() const { return copied_; }

 private:
  void copy(const char* title, const std::string& text);
  void rebuildRows();
  void relabel();

  MCPConsent& consent_;
  std::filesystem::path bridge_;
  Panel* panel_ = nullptr;
  Toggle2* toggle_ = nullptr;
  QAbstractButton* claudeCode_ = nullptr;
  QAbstractButton* desktop_ = nullptr;
  QAbstractButton* vsCode_ = nullptr;
  QWidget* rows_ = nullptr;
  QVBoxLayout* rowsLayout_ = nullptr;
  std::optional<std::string> copied_;
};

}  // namespace vx
