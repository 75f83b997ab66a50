#include "app/Agent/MCPPanel.h"

#include <algorithm>
#include <utility>

#include <QClipboard>
#include <QFrame>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "app/Agent/MCPConsent.h"
#include "app/Agent/MCPPanelState.h"
#include "app/DesignSystem/Panel.h"
#include "app/DesignSystem/PlainText.h"
#include "app/DesignSystem/QuietLinkButton.h"
#include "app/DesignSystem/StyledButton.h"
#include "app/DesignSystem/Theme.h"
#include "app/DesignSystem/Toggle2.h"
#include "mcp/MCPClientSnippets.h"

namespace vx {

namespace {
constexpr int kColumnSpacing = 12;
constexpr int kButtonSpacing = 8;
constexpr double kForgetPoints = 11;
}  // namespace

MCPPanel::MCPPanel(QWidget* parent) : MCPPanel(MCPConsent::shared(), MCPPanelState::bridgePath(), parent) {}

MCPPanel::MCPPanel(MCPConsent& consent, std::filesystem::path bridge, QWidget* parent)
    : QWidget(parent), consent_(consent), bridge_(std::move(bridge)) {
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  auto* content = new QWidget;
  auto* column = new QVBoxLayout(content);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(kColumnSpacing);

  toggle_ = new Toggle2(QString::fromUtf8(MCPPanelState::kToggle), std::nullopt,
                        Binding<bool>{[this] { return consent_.isEnabled(); },
                                      [this](const bool& on) { consent_.setEnabled(on); }});
  column->addWidget(toggle_);

  auto* text = plainLabel(QString::fromUtf8(MCPPanelState::kDescription), Theme::Typography::caption(),
                          Theme::textSecondary);
  text->setWordWrap(true);
  column->addWidget(text);

  auto* buttons = new QHBoxLayout;
  buttons->setSpacing(kButtonSpacing);
  auto* claudeCode = new StyledButton(QString(), SecondaryButtonStyle{});
  auto* desktop = new StyledButton(QString(), SecondaryButtonStyle{});
  auto* vsCode = new StyledButton(QString(), SecondaryButtonStyle{});
  claudeCode_ = claudeCode;
  desktop_ = desktop;
  vsCode_ = vsCode;
  connect(claudeCode, &QAbstractButton::clicked, this,
          [this] { copy(MCPPanelState::kClaudeCode, MCPClientSnippets::claudeCodeSnippet(bridge_)); });
  connect(desktop, &QAbstractButton::clicked, this,
          [this] { copy(MCPPanelState::kDesktopClients, MCPClientSnippets::desktopSnippet(bridge_)); });
  connect(vsCode, &QAbstractButton::clicked, this,
          [this] { copy(MCPPanelState::kVSCode, MCPClientSnippets::vsCodeSnippet(bridge_)); });
  buttons->addWidget(claudeCode);
  buttons->addWidget(desktop);
  buttons->addStretch(1);
  // Three labels side by side are wider than the settings window.
  auto* moreButtons = new QHBoxLayout;
  moreButtons->addWidget(vsCode);
  moreButtons->addStretch(1);
  auto* buttonRows = new QVBoxLayout;
  buttonRows->setSpacing(kButtonSpacing);
  buttonRows->addLayout(buttons);
  buttonRows->addLayout(moreButtons);
  column->addLayout(buttonRows);

  rows_ = new QWidget;
  rowsLayout_ = new QVBoxLayout(rows_);
  rowsLayout_->setContentsMargins(0, 0, 0, 0);
  rowsLayout_->setSpacing(kColumnSpacing);
  column->addWidget(rows_);

  panel_ = new Panel(content, QString::fromUtf8(kTitle));
  outer->addWidget(panel_);
  // The pane sits at the top of its tab, the room left over below it.
  outer->addStretch(1);
  relabel();
  rebuildRows();
  connect(&consent_, &MCPConsent::changed, this, [this] {
    toggle_->sync();
    rebuildRows();
  });
}

void MCPPanel::copy(const char* title, const std::string& text) {
  const QString copiedText = QString::fromStdString(text);
  if (QClipboard* clipboard = QGuiApplication::clipboard()) {
    clipboard->clear(QClipboard::Clipboard);
    clipboard->setText(copiedText, QClipboard::Clipboard);
    // Middle-click pasting reads the X selection.
    if (clipboard->supportsSelection()) clipboard->setText(copiedText, QClipboard::Selection);
  }
  copied_ = title;
  relabel();
}

void MCPPanel::relabel() {
  claudeCode_->setText(QString::fromStdString(MCPPanelState::copyLabel(MCPPanelState::kClaudeCode, copied_)));
  desktop_->setText(
      QString::fromStdString(MCPPanelState::copyLabel(MCPPanelState::kDesktopClients, copied_)));
  vsCode_->setText(QString::fromStdString(MCPPanelState::copyLabel(MCPPanelState::kVSCode, copied_)));
  // Each button keeps the width of its longer label, so "Copied" neither shrinks it nor moves the
  // button beside it.
  for (auto [button, title] : {std::pair{claudeCode_, MCPPanelState::kClaudeCode},
                               std::pair{desktop_, MCPPanelState::kDesktopClients},
                               std::pair{vsCode_, MCPPanelState::kVSCode}}) {
    const QString current = button->text();
    button->setText(QString::fromStdString(MCPPanelState::copyLabel(title, std::nullopt)));
    const int wide = button->sizeHint().width();
    button->setText(QString::fromStdString(MCPPanelState::copyLabel(title, std::string(title))));
    button->setMinimumWidth(std::max(wide, button->sizeHint().width()));
    button->setText(current);
    button->updateGeometry();
  }
}

std::vector<QAbstractButton*> MCPPanel::forgetButtons() const {
  std::vector<QAbstractButton*> found;
  for (QAbstractButton* button : rows_->findChildren<QAbstractButton*>()) found.push_back(button);
  return found;
}

void MCPPanel::rebuildRows() {
  while (QLayoutItem* item = rowsLayout_->takeAt(0)) {
    if (QWidget* widget = item->widget()) {
      // Out of the panel now, deleted once the click that asked for it has returned.
      widget->hide();
      widget->setParent(nullptr);
      widget->deleteLater();
    }
    delete item;
  }
  const auto rows = MCPPanelState::rows(consent_.clients());
  rows_->setVisible(!rows.empty());
  if (rows.empty()) return;
  auto* divider = new QFrame;
  divider->setFixedHeight(1);
  divider->setAutoFillBackground(true);
  QPalette palette = divider->palette();
  palette.setColor(QPalette::Window, Theme::stroke);
  divider->setPalette(palette);
  rowsLayout_->addWidget(divider);
  for (const auto& row : rows) {
    auto* line = new QWidget;
    auto* layout = new QHBoxLayout(line);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* names = new QVBoxLayout;
    names->setSpacing(1);
    names->addWidget(plainLabel(QString::fromStdString(row.name), Theme::Typography::caption(), Theme::text));
    const QString program =
        row.program.empty() ? QStringLiteral("Unknown program") : QString::fromStdString(row.program);
    auto* programLabel = plainLabel(program, Theme::Typography::micro(), Theme::textTertiary);
    programLabel->setToolTip(plainToolTip(program));
    names->addWidget(programLabel);
    layout->addLayout(names, 1);
    layout->addWidget(
        plainLabel(QString::fromStdString(row.status), Theme::Typography::micro(), Theme::textTertiary));
    auto* forget =
        new QuietLinkButton(QString::fromUtf8(MCPPanelState::kForget), kForgetPoints, Theme::textSecondary);
    connect(forget, &QAbstractButton::clicked, this,
            [this, name = row.name, program = row.program] { consent_.revoke(name, program); });
    layout->addWidget(forget);
    rowsLayout_->addWidget(line);
  }
}

}  // namespace vx
