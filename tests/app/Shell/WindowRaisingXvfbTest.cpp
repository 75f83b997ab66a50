// A main window brought forward keeps the sheet it owns in front, on an X server without a window
// manager (where nothing else would). The half that needs Qt on that server runs in a child process
// of this same program (a DISABLED_ test), since this process's application runs offscreen.

#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <xcb/xcb.h>

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QTest>
#include <QWidget>
#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/Shell/WindowRaising.h"
#include "support/PrivateXServer.h"
#include "support/TestXServer.h"

extern char** environ;

namespace vx::window_raising_xvfb_tests {

std::string runChildOn(const char* display, int& status) {
  std::vector<std::string> environment;
  for (char** e = environ; *e; ++e) {
    const std::string entry = *e;
    if (entry.starts_with("DISPLAY=") || entry.starts_with("QT_QPA_PLATFORM=")) continue;
    environment.push_back(entry);
  }
  environment.push_back(std::string("DISPLAY=") + display);
  environment.push_back("QT_QPA_PLATFORM=xcb");
  std::vector<char*> envp;
  for (auto& e : environment) envp.push_back(e.data());
  envp.push_back(nullptr);
  const char* argv[] = {"AppTests", "--gtest_filter=WindowRaisingChild.DISABLED_SheetStaysInFront",
                        "--gtest_also_run_disabled_tests", nullptr};
  int pipeFds[2];
  if (::pipe(pipeFds) != 0) return "no pipe";
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipeFds[1], 1);
  posix_spawn_file_actions_adddup2(&actions, pipeFds[1], 2);
  posix_spawn_file_actions_addclose(&actions, pipeFds[0]);
  pid_t pid = -1;
  const int spawned =
      ::posix_spawn(&pid, "/proc/self/exe", &actions, nullptr, const_cast<char* const*>(argv), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  ::close(pipeFds[1]);
  std::string output;
  if (spawned != 0) {
    ::close(pipeFds[0]);
    return "could not start the child";
  }
  char chunk[4096];
  for (ssize_t got; (got = ::read(pipeFds[0], chunk, sizeof chunk)) > 0;)
    output.append(chunk, static_cast<std::size_t>(got));
  ::close(pipeFds[0]);
  ::waitpid(pid, &status, 0);
  return output;
}

TEST(WindowRaisingXvfb, ASheetOpenedBeforeItsWindowWasShownStaysInFront) {
  VX_REQUIRE_XVFB();
  testing::PrivateXServer server(1280, 800);
  ASSERT_TRUE(server.ready()) << server.error();
  int status = -1;
  const std::string output = runChildOn(server.display(), status);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << output;
  EXPECT_NE(output.find("[  PASSED  ] 1 test"), std::string::npos) << output;
}

// --- The half that runs in the child, on the X platform.

// The root's children from bottom to top.
std::vector<xcb_window_t> stackingOrder(testing::TestXClient& x) {
  auto* tree = xcb_query_tree_reply(x.get(), xcb_query_tree(x.get(), x.root()), nullptr);
  std::vector<xcb_window_t> result;
  if (tree) {
    const xcb_window_t* children = xcb_query_tree_children(tree);
    result.assign(children, children + xcb_query_tree_children_length(tree));
  }
  std::free(tree);
  return result;
}

bool isViewable(testing::TestXClient& x, xcb_window_t window) {
  auto* reply = xcb_get_window_attributes_reply(x.get(), xcb_get_window_attributes(x.get(), window), nullptr);
  const bool viewable = reply && reply->map_state == XCB_MAP_STATE_VIEWABLE;
  std::free(reply);
  return viewable;
}

TEST(WindowRaisingChild, DISABLED_SheetStaysInFront) {
  ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
  testing::TestXClient x(std::getenv("DISPLAY"));
  QWidget main;
  main.resize(900, 600);
  // As the editor does on a finished recording: the sheet opens while its window is still hidden.
  QDialog sheet(&main, Qt::Sheet | Qt::Dialog);
  sheet.setWindowModality(Qt::WindowModal);
  sheet.resize(300, 200);
  sheet.open();
  const auto mainID = static_cast<xcb_window_t>(main.winId());
  const auto sheetID = static_cast<xcb_window_t>(sheet.winId());
  WindowRaising::bringForward(&main);

  QElapsedTimer waited;
  waited.start();
  while (!(isViewable(x, mainID) && isViewable(x, sheetID)) && waited.elapsed() < 20000) QTest::qWait(20);
  ASSERT_TRUE(isViewable(x, mainID) && isViewable(x, sheetID));
  QTest::qWait(50);
  const std::vector<xcb_window_t> order = stackingOrder(x);
  const auto mainAt = std::find(order.begin(), order.end(), mainID);
  const auto sheetAt = std::find(order.begin(), order.end(), sheetID);
  ASSERT_NE(mainAt, order.end());
  ASSERT_NE(sheetAt, order.end());
  EXPECT_GT(sheetAt - order.begin(), mainAt - order.begin()) << "the sheet is buried under its window";
}

}  // namespace vx::window_raising_xvfb_tests
