// The vexmara command line as a table, and the real program's help, version and refusal with no
// display to show anything on.

#include <gtest/gtest.h>

#include <QProcess>
#include <QProcessEnvironment>

#include "app/Shell/CommandLine.h"
#include "appmodel/AppModel.h"

namespace vx::CommandLineTests {

using Words = std::vector<std::string>;

TEST(CommandLineTable, KeepsOptionsTurnsPlainProjectsIntoOpenAndRefusesTheRest) {
  struct Case {
    Words given;
    Words arguments;
    Words ignored;
  };
  const std::vector<Case> cases = {
      {{}, {}, {}},
      // The launch flags, Qt's options (one dash or two) and a trailing value option as given.
      {{"--pick", "window:front", "--autostart", "--autostop", "10"},
       {"--pick", "window:front", "--autostart", "--autostop", "10"},
       {}},
      {{"-display", ":7", "--platform", "offscreen", "-reverse", "-style=Fusion", "--mcp-launch"},
       {"-display", ":7", "--platform", "offscreen", "-reverse", "-style=Fusion", "--mcp-launch"},
       {}},
      {{"--shots"}, {"--shots"}, {}},
      // A value is whatever follows, even an option's name, as the model reads it.
      {{"--open", "--shots"}, {"--open", "/home/u/--shots"}, {}},
      {{"--shots=out", "--aspect=16:9"}, {"--shots", "out", "--aspect", "16:9"}, {}},
      // Projects: relative ones from the working folder; a plain one first, past any option.
      {{"--open", "Demo.recproj"}, {"--open", "/home/u/Demo.recproj"}, {}},
      {{"--tool", "zoom", "/v/A.recproj"}, {"--open", "/v/A.recproj", "--tool", "zoom"}, {}},
      {{"A.recproj", "--tool"}, {"--open", "/home/u/A.recproj", "--tool"}, {}},
      {{"/v/A.recproj", "/v/B.recproj"}, {"--open", "/v/A.recproj"}, {"/v/B.recproj"}},
      {{"--open", "/v/A.recproj", "/v/B.recproj"}, {"--open", "/v/A.recproj"}, {"/v/B.recproj"}},
      {{"--", "--odd.recproj", ""}, {"--open", "/home/u/--odd.recproj"}, {}},
      // A launcher's file:// address is read as its path, decoded; a colon in a name is no scheme.
      {{"file:///home/u/My%20Demo.recproj"}, {"--open", "/home/u/My Demo.recproj"}, {}},
      {{"FILE://localhost/v/A.recproj", "file:///v/B.recproj"}, {"--open", "/v/A.recproj"}, {"/v/B.recproj"}},
      {{"--open=file:///v/C%2B%2B.recproj"}, {"--open", "/v/C++.recproj"}, {}},
      {{"notes:v2.recproj"}, {"--open", "/home/u/notes:v2.recproj"}, {}},
  };
  for (const Case& c : cases) {
    Words argv{"/usr/bin/vexmara"};
    argv.insert(argv.end(), c.given.begin(), c.given.end());
    SCOPED_TRACE(::testing::PrintToString(c.given));
    const auto line = CommandLines::parse(argv, "/home/u");
    ASSERT_TRUE(line);
    EXPECT_EQ(line->request, CommandLine::Request::run);
    Words expected{"/usr/bin/vexmara"};
    expected.insert(expected.end(), c.arguments.begin(), c.arguments.end());
    EXPECT_EQ(line->arguments, expected);
    EXPECT_EQ(line->ignoredProjects, c.ignored);
  }

  const std::vector<std::pair<Words, std::string>> refused = {
      {{"--frobnicate"}, "--frobnicate"},     {{"--pick", "display", "-x"}, "-x"},
      {{"-open", "A.recproj"}, "-open"},      {{"--Open", "A.recproj"}, "--Open"},
      {{"--platform=xcb"}, "--platform=xcb"},
  };
  for (const auto& [given, option] : refused) {
    Words argv{"vexmara"};
    argv.insert(argv.end(), given.begin(), given.end());
    const auto line = CommandLines::parse(argv, "/");
    ASSERT_FALSE(line) << option;
    EXPECT_EQ(line.error().message(), "unknown option '" + option + "'");
  }

  // Another scheme, another host, a query or a bad escape names no file here.
  for (const Words& given :
       {Words{"https://example.com/Demo.recproj"}, Words{"--open", "sftp://host/A.recproj"},
        Words{"file://server/share/A.recproj"}, Words{"file:///v/A.recproj?at=3"},
        Words{"file:///v/A%zz.recproj"}, Words{"file:A.recproj"}}) {
    Words argv{"vexmara"};
    argv.insert(argv.end(), given.begin(), given.end());
    const auto line = CommandLines::parse(argv, "/");
    ASSERT_FALSE(line) << given.back();
    EXPECT_EQ(line.error(), (CommandLineError{CommandLineError::Kind::notALocalFile, given.back()}));
    EXPECT_EQ(line.error().message(), "'" + given.back() +
                                          "' is not a file on this computer: give a project's path or its "
                                          "file:// address");
  }

  EXPECT_EQ(CommandLines::parse(Words{"vexmara", "--autostart", "-h", "--nonsense"}, "/")->request,
            CommandLine::Request::help);
  EXPECT_EQ(CommandLines::parse(Words{"vexmara", "--version"}, "/")->request, CommandLine::Request::version);
  // "--open --help" opens a package of that name, as "--open" takes what follows.
  EXPECT_EQ(CommandLines::parse(Words{"vexmara", "--open", "--help"}, "/")->request,
            CommandLine::Request::run);
}

// A later launch hands the running instance everything but its pick, which it refuses.
TEST(CommandLineTable, AHandOffLeavesOutThePickAndItsValues) {
  struct Case {
    Words given;
    Words handed;
    bool dropsPick;
  };
  const std::vector<Case> cases = {
      {{"vexmara"}, {"vexmara"}, false},
      {{"vexmara", "--new-recording"}, {"vexmara", "--new-recording"}, false},
      {{"vexmara", "--pick", "window:front", "--autostart", "--autostop", "10"}, {"vexmara"}, true},
      {{"vexmara", "--open", "/v/A.recproj", "--aspect", "16:9", "--tool", "zoom"},
       {"vexmara", "--open", "/v/A.recproj", "--tool", "zoom"},
       true},
      // A value that reads like a pick option is the value of the option before it.
      {{"vexmara", "--open", "--pick"}, {"vexmara", "--open", "--pick"}, false},
      {{"vexmara", "--autostop"}, {"vexmara"}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.given));
    EXPECT_EQ(CommandLines::handOff(c.given), (CommandLines::HandOff{c.handed, c.dropsPick}));
  }
}

TEST(CommandLineTable, TheHelpNamesEveryLaunchFlagTheModelReads) {
  const std::string usage = CommandLines::usage();
  for (const char* flag : {"--open", "--pick", "--aspect", "--autostart", "--autostop", "--tool", "--shots",
                           "--new-recording", "--mcp-launch", "--help", "--version"})
    EXPECT_NE(usage.find(flag), std::string::npos) << flag;
  EXPECT_EQ(AppModel::launchArgument(CommandLines::parse(Words{"v", "x.recproj"}, "/d")->arguments,
                                     AppModel::kOpenArgument),
            "/d/x.recproj");
}

struct ProgramRun {
  int status = -1;
  QString out;
  QString err;
};

// The real program with no display, no platform chosen and no session folder of its own.
ProgramRun runProgram(const QStringList& arguments) {
  QProcess process;
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  for (const char* name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"}) environment.remove(name);
  process.setProcessEnvironment(environment);
  process.start(QStringLiteral(VEXMARA_APP_PATH), arguments);
  if (!process.waitForFinished(60000)) return {};
  return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
          QString::fromUtf8(process.readAllStandardOutput()),
          QString::fromUtf8(process.readAllStandardError())};
}

TEST(CommandLineProgram, HelpAndVersionAnswerWithoutADisplayAndAStrayOptionEndsWithTwo) {
  const ProgramRun help = runProgram({"--help"});
  EXPECT_EQ(help.status, 0);
  EXPECT_EQ(help.out.toStdString(), CommandLines::usage());
  EXPECT_EQ(help.err, QString());

  const ProgramRun version = runProgram({"--pick", "display", "--version"});
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.out.toStdString(), CommandLines::versionText());
  EXPECT_TRUE(version.out.startsWith("vexmara ")) << version.out.toStdString();

  const ProgramRun wrong = runProgram({"--autostrat"});
  EXPECT_EQ(wrong.status, 2);
  EXPECT_EQ(wrong.out, QString());
  EXPECT_EQ(wrong.err.toStdString(), "vexmara: unknown option '--autostrat'\n\n" + CommandLines::usage());

  const ProgramRun remote = runProgram({"https://example.com/Demo.recproj"});
  EXPECT_EQ(remote.status, 2);
  EXPECT_EQ(remote.out, QString());
  EXPECT_TRUE(
      remote.err.startsWith("vexmara: 'https://example.com/Demo.recproj' is not a file on this computer"))
      << remote.err.toStdString();
}

}  // namespace vx::CommandLineTests
