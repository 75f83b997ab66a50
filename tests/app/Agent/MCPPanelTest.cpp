// The agent settings panel: the registration texts for awkward paths run by a real shell and read
// back as JSON, the copy labels, the client rows and Forget, the clipboard, and its pictures.

#include <gtest/gtest.h>

#include <QDialog>

#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include "app/DesignSystem/AlertBox.h"
#include <QProcess>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <fstream>
#include <sstream>

#include "app/Agent/ConsentAlert.h"
#include "app/Agent/ConsentNames.h"
#include "app/Agent/MCPConsent.h"
#include "app/Agent/MCPPanel.h"
#include "app/Agent/MCPPanelState.h"
#include "app/DesignSystem/Theme.h"
#include "app/DesignSystem/Toggle2.h"
#include "app/Shell/Appearance.h"
#include "mcp/JSONValue.h"
#include "mcp/MCPClientSnippets.h"
#include "support/Screenshots.h"

namespace vx::mcp_panel_tests {

namespace fs = std::filesystem;

class NoPrompter : public ConsentPrompter {
 public:
  void ask(const ConsentQuestion&, std::function<void(bool)> answered) override {
    pending.push_back(std::move(answered));
  }
  std::vector<std::function<void(bool)>> pending;
};

const std::vector<std::string> awkwardPaths = {
    "/opt/My Apps/vexmara-mcp",
    "/home/o'brien/it's here/vexmara-mcp",
    "/tmp/$(touch PWNED)/`touch PWNED2`/vexmara-mcp",
    "/tmp/back\\slash/\"quoted\"/$HOME/vexmara-mcp",
};

TEST(MCPPanelState, TheShellSnippetGivesClaudeThePathUnchanged) {
  QTemporaryDir dir;
  const fs::path bin = fs::path(dir.path().toStdString()) / "bin";
  fs::create_directories(bin);
  const fs::path received = fs::path(dir.path().toStdString()) / "arguments";
  {
    std::ofstream script(bin / "claude");
    // One argument per line, NUL-free: the last is the path.
    script << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > '" << received.string() << "'\n";
  }
  fs::permissions(bin / "claude", fs::perms::owner_all);
  for (const std::string& path : awkwardPaths) {
    SCOPED_TRACE(path);
    const std::string snippet = MCPClientSnippets::claudeCodeSnippet(path);
    QProcess shell;
    shell.setWorkingDirectory(dir.path());
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("PATH", QString::fromStdString(bin.string()) + ":" + environment.value("PATH"));
    shell.setProcessEnvironment(environment);
    shell.start("sh", {"-c", QString::fromStdString(snippet)});
    ASSERT_TRUE(shell.waitForFinished(10000));
    ASSERT_EQ(shell.exitCode(), 0) << shell.readAllStandardError().toStdString();
    std::ifstream in(received);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    EXPECT_EQ(lines, (std::vector<std::string>{"mcp", "add", "vexmara", "--", path}));
    EXPECT_FALSE(fs::exists(fs::path(dir.path().toStdString()) / "PWNED"));
    EXPECT_FALSE(fs::exists(fs::path(dir.path().toStdString()) / "PWNED2"));
  }
}

TEST(MCPPanelState, TheJSONSnippetsParseBackToThePath) {
  for (const std::string& path : awkwardPaths) {
    SCOPED_TRACE(path);
    for (const auto& [text, key] : {std::pair{MCPClientSnippets::desktopSnippet(path), "mcpServers"},
                                    std::pair{MCPClientSnippets::vsCodeSnippet(path), "servers"}}) {
      EXPECT_EQ(text.find_first_of(" \n\t") == std::string::npos || path.find(' ') != std::string::npos,
                true);
      const auto parsed = JSONValue::parse(text);
      ASSERT_TRUE(parsed) << text;
      const JSONValue* command = (*(*(*parsed)[key])["vexmara"])["command"];
      ASSERT_TRUE(command && command->asString());
      EXPECT_EQ(*command->asString(), path);
    }
  }
  EXPECT_EQ(MCPClientSnippets::desktopSnippet("/usr/bin/vexmara-mcp"),
            "{\"mcpServers\":{\"vexmara\":{\"command\":\"/usr/bin/vexmara-mcp\"}}}");
  EXPECT_EQ(MCPPanelState::bridgePath("/usr/local/bin/vexmara"), fs::path("/usr/local/bin/vexmara-mcp"));
}

TEST(MCPPanelState, LabelsAndRows) {
  EXPECT_EQ(MCPPanelState::copyLabel("Claude Code", std::nullopt), "Copy for Claude Code");
  EXPECT_EQ(MCPPanelState::copyLabel("Claude Code", std::string("Claude Code")), "Copied");
  EXPECT_EQ(MCPPanelState::copyLabel("Claude Code", std::string("Claude Desktop / Cursor")),
            "Copy for Claude Code");
  const auto rows = MCPPanelState::rows({{"b", "/x", false}, {"a", "/y", true}});
  EXPECT_EQ(rows, (std::vector<MCPPanelState::Row>{{"a", "/y", "Allowed"}, {"b", "/x", "Not allowed"}}));
}

class AgentPanel : public ::testing::Test {
 protected:
  std::unique_ptr<MCPConsent> consent() {
    files.push_back(std::make_unique<QSettings>(dir.filePath("consent.conf"), QSettings::IniFormat));
    return std::make_unique<MCPConsent>(*files.back(), &prompter);
  }
  QTemporaryDir dir;
  NoPrompter prompter;
  std::vector<std::unique_ptr<QSettings>> files;
};

TEST_F(AgentPanel, CopiesTellsWhichAndForgetsClients) {
  auto store = consent();
  MCPPanel empty(*store, "/usr/local/bin/vexmara-mcp");
  empty.resize(520, 240);
  EXPECT_EQ(empty.claudeCodeButton()->text(), "Copy for Claude Code");
  EXPECT_TRUE(empty.forgetButtons().empty());
  testing::writeShot(empty, QSize(520, 200), "mcp-tab-empty");

  QTest::mouseClick(empty.claudeCodeButton(), Qt::LeftButton);
  EXPECT_EQ(empty.claudeCodeButton()->text(), "Copied");
  EXPECT_EQ(QGuiApplication::clipboard()->text(), "claude mcp add vexmara -- '/usr/local/bin/vexmara-mcp'");
  testing::writeShot(empty, QSize(520, 200), "mcp-tab-copied");
  QTest::mouseClick(empty.desktopButton(), Qt::LeftButton);
  EXPECT_EQ(empty.claudeCodeButton()->text(), "Copy for Claude Code");
  EXPECT_EQ(empty.desktopButton()->text(), "Copied");
  EXPECT_EQ(QGuiApplication::clipboard()->text(),
            "{\"mcpServers\":{\"vexmara\":{\"command\":\"/usr/local/bin/vexmara-mcp\"}}}");
  QTest::mouseClick(empty.vsCodeButton(), Qt::LeftButton);
  EXPECT_EQ(empty.desktopButton()->text(), "Copy for Claude Desktop / Cursor");
  EXPECT_EQ(empty.vsCodeButton()->text(), "Copied");
  EXPECT_EQ(QGuiApplication::clipboard()->text(),
            "{\"servers\":{\"vexmara\":{\"command\":\"/usr/local/bin/vexmara-mcp\",\"type\":\"stdio\"}}}");

  store->ask("Claude Code", "/usr/bin/node", [](bool) {});
  prompter.pending.back()(false);
  store->ask("Cursor", "/opt/cursor/cursor", [](bool) {});
  prompter.pending.back()(true);
  MCPPanel panel(*store, "/usr/local/bin/vexmara-mcp");
  ASSERT_EQ(panel.forgetButtons().size(), 2u);
  QStringList texts;
  for (QLabel* label : panel.findChildren<QLabel*>()) texts << label->text();
  EXPECT_LT(texts.indexOf("Cursor"), texts.indexOf("Claude Code"));
  EXPECT_TRUE(texts.contains("Allowed"));
  EXPECT_TRUE(texts.contains("Not allowed"));
  testing::writeShot(panel, QSize(520, 300), "mcp-tab-clients");

  // The toggle writes the switch.
  panel.toggle()->toggle()->click();
  EXPECT_FALSE(store->isEnabled());
  panel.toggle()->toggle()->click();
  EXPECT_TRUE(store->isEnabled());

  QTest::mouseClick(panel.forgetButtons().front(), Qt::LeftButton);
  QCoreApplication::processEvents();
  EXPECT_EQ(panel.forgetButtons().size(), 1u);
  EXPECT_EQ(store->clients(), (std::vector<MCPConsent::Client>{{"Claude Code", "/usr/bin/node", false}}));
}

TEST(ConsentAlert, DontAllowIsTheDefaultAndEscapeRefuses) {
  ConsentAlert alert;
  std::optional<bool> answer;
  alert.ask({"Claude Code", "/usr/bin/<b>node</b>"}, [&](bool allowed) { answer = allowed; });
  AlertBox* box = alert.box();
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(box->text(), "Claude Code wants to control Vexmara");
  EXPECT_EQ(box->defaultButton()->text(), "Don't Allow");
  EXPECT_EQ(box->escapeButton()->text(), "Don't Allow");
  EXPECT_EQ(box->titleLabel()->textFormat(), Qt::PlainText);
  EXPECT_TRUE(box->informativeText().startsWith("Started by /usr/bin/<b>node</b>."));
  box->setPalette(Appearance::palette());
  box->setFont(Theme::Typography::body());
  box->adjustSize();
  testing::writeShot(*box, box->size(), "consent-alert");
  QCoreApplication::processEvents();
  QWidget* focused = box->focusWidget() ? box->focusWidget() : box;
  QTest::keyClick(focused, Qt::Key_Return);
  QCoreApplication::processEvents();
  EXPECT_EQ(answer, false);
}

// One alert at a time, in the application's own look: over a window with a sheet up (the export
// sheet), the question waits until the sheet closes and then comes as a sheet of that window;
// without a window it is a box of its own, without the window manager's frame.
TEST(ConsentAlert, TheQuestionWaitsForTheSheetAndIsOneOfTheApplicationsAlerts) {
  QWidget window;
  window.resize(900, 600);
  window.show();
  auto* sheet = new QDialog(&window, Qt::Dialog | Qt::FramelessWindowHint);
  sheet->setWindowModality(Qt::WindowModal);
  sheet->open();
  ConsentAlert alert([&window]() -> QWidget* { return &window; });
  std::optional<bool> answer;
  alert.ask({"Claude Code", "/usr/bin/node"}, [&](bool allowed) { answer = allowed; });
  EXPECT_EQ(alert.box(), nullptr) << "not over the sheet";
  EXPECT_TRUE(alert.waitsForSheet());
  sheet->reject();
  QTRY_VERIFY(alert.box() != nullptr);
  EXPECT_FALSE(alert.waitsForSheet());
  AlertBox* box = alert.box();
  EXPECT_EQ(box->parentWidget(), &window);
  EXPECT_EQ(box->windowModality(), Qt::WindowModal);
  EXPECT_TRUE(box->windowFlags().testFlag(Qt::FramelessWindowHint));
  box->reject();
  QCoreApplication::processEvents();
  EXPECT_EQ(answer, false);

  ConsentAlert alone;
  alone.ask({"Claude Code", "/usr/bin/node"}, [&](bool allowed) { answer = allowed; });
  ASSERT_NE(alone.box(), nullptr);
  EXPECT_EQ(alone.box()->parentWidget(), nullptr);
  EXPECT_TRUE(alone.box()->windowFlags().testFlag(Qt::FramelessWindowHint)) << "no window manager's frame";
  alone.box()->reject();
  QCoreApplication::processEvents();
}

TEST(ConsentAlert, TheWholeQuestionReadsAtEveryNameLength) {
  // The shortest name, one of 29 characters with hyphens only, and the longest kept, with none.
  // And one of 97, which the list keeps cut: the question shows it whole.
  const std::vector<std::string> names = {
      "Q", "vexmara-agent-road-the-others", "mcp-inspector-session-0f3a9c2b7d4e41a6b8c05e2d9f7a1b3-automation",
      "mcp-inspector-session-0f3a9c2b7d4e41a6b8c05e2d9f7a1b3-automation-for-the-nightly-release-checks-x"};
  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    ConsentAlert alert;
    std::optional<bool> answer;
    alert.ask({ConsentNames::shown(name), "/usr/bin/node",
               ConsentNames::shown(name) == name ? std::string() : ConsentNames::whole(name)},
              [&](bool allowed) { answer = allowed; });
    AlertBox* box = alert.box();
    ASSERT_NE(box, nullptr);
    box->setPalette(Appearance::palette());
    box->adjustSize();
    QCoreApplication::processEvents();
    QLabel* label = box->titleLabel();
    ASSERT_NE(label, nullptr);
    const QStringList lines = label->text().split('\n');
    EXPECT_TRUE(label->text().endsWith("wants to control Vexmara")) << label->text().toStdString();
    EXPECT_TRUE(lines.front().startsWith(QString::fromStdString(name.substr(0, 1))));
    // Who asks is read whole, however long the name: broken over lines, never cut.
    if (lines.size() > 1) {
      EXPECT_EQ(lines.mid(0, lines.size() - 1).join(QString()).toStdString(), name);
    }
    const QFontMetrics metrics(label->font());
    for (const QString& line : lines)
      EXPECT_LE(metrics.horizontalAdvance(line), label->contentsRect().width()) << line.toStdString();
    EXPECT_EQ(box->accessibleName().toStdString(), name + " wants to control Vexmara");
    testing::writeShot(*box, box->size(), "consent-alert-" + std::to_string(name.size()));
    box->reject();
    QCoreApplication::processEvents();
    EXPECT_EQ(answer, false);
  }
}

}  // namespace vx::mcp_panel_tests
