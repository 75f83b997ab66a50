// The application backend over a real application model on a main queue the test drives: each
// call runs on a thread of its own, as a connection's, while the test plays the main thread.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QSettings>
#include <QTemporaryDir>
#include <algorithm>
#include <fstream>
#include <future>

#include "app/Agent/AgentErrorHold.h"
#include "app/Agent/AppMCPBackend.h"
#include "app/Agent/MCPConsent.h"
#include "app/Agent/MCPHostQuit.h"
#include "app/Agent/MainThreadCall.h"
#include "appmodel/Messages.h"
#include "appmodel/OpenDocument.h"
#include "appmodel/ProjectExport.h"
#include "appmodel/RecordingRoad.h"
#include "core/Project/ExportSettings.h"
#include "support/AppModelFixture.h"
#include "support/GeneratedMovies.h"

namespace vx::app_backend_tests {

class AgentBackend : public testing::AppModelFixture {
 protected:
  void SetUp() override {
    makeModel();
    package = makePackage("Demo", root / "Projects");
    open(package);
    consentFile = std::make_unique<QSettings>(dir.filePath("consent.conf"), QSettings::IniFormat);
    consent = std::make_unique<MCPConsent>(*consentFile, nullptr);
    AppMCPBackend::Environment environment;
    environment.showMainWindow = [this] { ++windowShown; };
    environment.startForAgent = [](const CaptureTarget&, AspectLock, std::optional<std::uint32_t>) {};
    environment.runningApplications = [] { return std::vector<std::string>{}; };
    environment.displayScale = [](std::uint32_t) { return std::optional<double>(1.0); };
    environment.cameras = [] { return std::vector<AppMCPBackend::Device>{}; };
    environment.microphones = [] { return std::vector<AppMCPBackend::Device>{}; };
    backend = std::make_unique<AppMCPBackend>(*model, main, *consent, environment);
  }

  // `call` on a connection's thread, the main queue run meanwhile.
  template <class F>
  auto onConnection(F call) {
    auto result = std::async(std::launch::async, call);
    EXPECT_TRUE(pump([&] { return result.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }));
    return result.get();
  }

  std::string openID() const { return model->document().project->value().id.uuidString(); }

  QTemporaryDir dir;
  std::filesystem::path package;
  std::unique_ptr<QSettings> consentFile;
  std::unique_ptr<MCPConsent> consent;
  std::unique_ptr<AppMCPBackend> backend;
  int windowShown = 0;
};

TEST_F(AgentBackend, StatusNamesTheOpenProjectAndTheSwitch) {
  const JSONValue status = onConnection([&] { return backend->status(); });
  EXPECT_EQ(*(*status["open_project"]).asString(), openID());
  EXPECT_EQ(*(*status["recorder"]).asString(), "idle");
  EXPECT_TRUE(*(*status["mcp_enabled"]).asBool());
}

TEST_F(AgentBackend, OpensByExactIdAndEditsAsOneUndoStepEach) {
  const std::string id = openID();
  std::string lower = id;
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  const auto missing = onConnection([&] { return backend->open(lower); });
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error().code, MCPErrorCode::notFound);
  EXPECT_EQ(missing.error().message, "No project " + lower + ". Call list_projects.");

  const auto opened = onConnection([&] { return backend->open(id); });
  ASSERT_TRUE(opened);
  EXPECT_EQ(windowShown, 1);

  const std::size_t undoBefore = model->document().undoStack->size();
  const auto refused = onConnection([&] {
    return backend->edit(id, "Agent", [](DemoProject& p) -> MCPBackend::Result<void> {
      p.name = "half done";
      return std::unexpected(MCPToolError(MCPErrorCode::invalidArguments, "no"));
    });
  });
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().message, "no");
  EXPECT_EQ(model->document().undoStack->size(), undoBefore);
  EXPECT_EQ(model->document().project->value().name, "Demo");

  for (const char* name : {"One", "Two"}) {
    const auto edited = onConnection([&] {
      return backend->edit(id, "Agent", [name](DemoProject& p) -> MCPBackend::Result<void> {
        p.name = name;
        return {};
      });
    });
    ASSERT_TRUE(edited);
    EXPECT_EQ(edited->name, name);
  }
  EXPECT_EQ(model->document().undoStack->size(), undoBefore + 2);
  const auto unchanged = onConnection([&] {
    return backend->edit(id, "Agent", [](DemoProject&) -> MCPBackend::Result<void> { return {}; });
  });
  ASSERT_TRUE(unchanged);
  EXPECT_EQ(model->document().undoStack->size(), undoBefore + 2);
}

// A read is no open: another project is read as saved in its package, the editor keeping what it
// shows; the open project is read as the editor has it, changes not yet saved included.
TEST_F(AgentBackend, AReadLeavesTheEditorAsItIsAndReadsTheOpenProjectAsTheEditorHasIt) {
  makePackage("Other", root / "Projects");
  const std::string shown = openID();
  const auto listed = onConnection([&] { return backend->listProjects(10); });
  const auto other =
      std::find_if(listed.begin(), listed.end(), [](const ProjectRef& ref) { return ref.name == "Other"; });
  ASSERT_NE(other, listed.end());
  const auto read = onConnection([&] { return backend->read(other->id); });
  ASSERT_TRUE(read) << read.error().message;
  EXPECT_EQ(read->name, "Other");
  EXPECT_EQ(openID(), shown);
  EXPECT_EQ(windowShown, 0);

  model->document().edit("Rename", [](DemoProject& project) { project.name = "Edited in the editor"; });
  const auto mine = onConnection([&] { return backend->read(shown); });
  ASSERT_TRUE(mine);
  EXPECT_EQ(mine->name, "Edited in the editor");
  const auto missing = onConnection([&] { return backend->read("no-such-project"); });
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error().code, MCPErrorCode::notFound);
}

TEST_F(AgentBackend, AnOpenThatFailsAnswersTheAgentAndLeavesNoErrorForThePerson) {
  AgentErrorHold hold;
  AppMCPBackend::Environment environment;
  environment.showMainWindow = [] {};
  environment.errors = &hold;
  AppMCPBackend held(*model, main, *consent, environment);
  const std::filesystem::path other = makePackage("Other", root / "Projects");
  const auto listed = onConnection([&] { return held.listProjects(10); });
  const auto found =
      std::find_if(listed.begin(), listed.end(), [](const ProjectRef& ref) { return ref.name == "Other"; });
  ASSERT_NE(found, listed.end());
  // Damaged after it was listed, its time kept: the index still offers it, the open fails.
  const auto document = other / "project.json";
  const auto written = std::filesystem::last_write_time(document);
  std::ofstream(document, std::ios::trunc) << "{\"id\":";
  std::filesystem::last_write_time(document, written);

  std::vector<int> holdsWhenSet;
  const Subscription errors =
      model->messages().errorMessage.subscribe([&](const std::optional<std::string>& message) {
        if (message) holdsWhenSet.push_back(*hold.running);
      });
  const auto opened = onConnection([&] { return held.open(found->id); });
  ASSERT_FALSE(opened);
  EXPECT_EQ(opened.error().code, MCPErrorCode::failed);
  EXPECT_NE(opened.error().message, "Couldn't open the project.") << "the model's own message";
  EXPECT_EQ(holdsWhenSet, std::vector<int>{1});
  EXPECT_FALSE(model->messages().errorMessage->has_value());
  EXPECT_EQ(*hold.running, 0);
}

TEST_F(AgentBackend, AnExportWhileTheEditorExportsIsBusyAndTheUIToolsAreRefused) {
  model->exporting().isExporting.set(true);
  const auto busy = onConnection(
      [&] { return backend->export_(openID(), ExportSettings{}, root / "x.mp4", {}, nullptr, nullptr); });
  ASSERT_FALSE(busy);
  EXPECT_EQ(busy.error().code, MCPErrorCode::busy);
  EXPECT_EQ(busy.error().message, "Vexmara is already exporting.");
  EXPECT_TRUE(*model->exporting().isExporting);

  const auto ui = onConnection([&] { return backend->uiOpenApp("gimp"); });
  ASSERT_FALSE(ui);
  EXPECT_EQ(ui.error().message, AppMCPBackend::kNoUI);
  EXPECT_TRUE(backend->uiConsent("never asked", {}));

  const auto unknown = onConnection([&] { return backend->runAsync("juggle", JSONValue(), openID(), ""); });
  ASSERT_FALSE(unknown);
  EXPECT_EQ(unknown.error().message, "Unknown action \"juggle\".");
}

TEST_F(AgentBackend, TheApplicationsQuitEndsAnAgentsExportAtItsNextFrameAndLeavesNoFile) {
  ASSERT_TRUE(testing::makeCountingMovie(ProjectPackage{package}.assetURL("recording.mov"), {.seconds = 10}));
  ExportSettings settings;
  settings.size = Size2{160, 90};
  settings.fps = 30;
  const std::filesystem::path movie = root / "quit.mp4";
  std::vector<double> fractions;
  bool onTheEditorsRoad = false;
  const auto call = [&] {
    return backend->export_(
        openID(), settings, movie, {},
        [&](double fraction, std::string_view) {
          // The host lets go of the main queue at quit, from the main thread; here at the first report.
          if (fractions.empty()) {
            // The editor's own export: its progress and its Stop are there for the person.
            onTheEditorsRoad = MainThreadCall::run(main, [&] {
              return *model->exporting().isExporting && model->exporting().exportTask.get() != nullptr &&
                     model->exporting().exportProgress->has_value();
            });
            MCPHostQuit::release(main);
          }
          fractions.push_back(fraction);
        },
        nullptr);
  };
  // A failure, or the quitting answer thrown where the main thread no longer answers.
  bool failed = false;
  try {
    failed = !onConnection(call);
  } catch (const std::runtime_error&) {
    failed = true;
  }
  EXPECT_TRUE(failed);
  MCPHostQuit::forget(main);
  // The export's job ends at its next frame, as the model's end waits for it to.
  EXPECT_TRUE(pump([&] { return !*model->exporting().isExporting; }));
  ASSERT_FALSE(fractions.empty());
  // The export ran as the editor's does (on its job, at the background priority that job keeps).
  EXPECT_TRUE(onTheEditorsRoad);
  // Three hundred frames to write; it stopped within a few of the first report.
  EXPECT_LT(fractions.back(), 0.5);
  EXPECT_FALSE(std::filesystem::exists(movie));
  for (const auto& entry : std::filesystem::directory_iterator(root))
    EXPECT_EQ(entry.path().string().find(".partial"), std::string::npos) << entry.path();
}

TEST_F(AgentBackend, AnAgentThatGoesEndsItsExportAsCancelDoesAndLeavesNoFile) {
  ASSERT_TRUE(testing::makeCountingMovie(ProjectPackage{package}.assetURL("recording.mov"), {.seconds = 10}));
  ExportSettings settings;
  settings.size = Size2{160, 90};
  settings.fps = 30;
  const std::filesystem::path movie = root / "gone.mp4";
  const DemoProject before = model->document().project->value();
  std::atomic<bool> gone = false;
  std::atomic<double> last = 0;
  const auto exported = onConnection([&] {
    return backend->export_(
        openID(), settings, movie, {},
        [&](double fraction, std::string_view) {
          // The agent hangs up once the first frames are written.
          last.store(fraction);
          gone.store(true);
        },
        [&] { return gone.load(); });
  });
  ASSERT_FALSE(exported);
  EXPECT_EQ(exported.error().message, "Export cancelled.");
  // Three hundred frames to write; it stopped well short of them.
  EXPECT_LT(last.load(), 0.5);
  EXPECT_FALSE(std::filesystem::exists(movie));
  for (const auto& entry : std::filesystem::directory_iterator(root))
    EXPECT_EQ(entry.path().string().find(".partial"), std::string::npos) << entry.path();
  EXPECT_FALSE(*model->exporting().isExporting);
  EXPECT_EQ(model->document().project->value(), before);
}

TEST_F(AgentBackend, StartChecksComeBeforeAnyChangeAndStopNeedsARecording) {
  statuses[Permission::screenRecording] = PermissionStatus::denied;
  const RecordSettings before = *model->recordingRoad().recordConfig;
  RecordRequest request;
  request.target = RecordRequest::Display{"display-1"};
  request.countdown = 0;
  const auto refused = onConnection([&] { return backend->startRecording(request, "agent"); });
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().code, MCPErrorCode::permissionMissing);
  EXPECT_EQ(*model->recordingRoad().recordConfig, before);
  EXPECT_FALSE(model->recordingRoad().recordingStartedBy->has_value());

  const auto stop = onConnection([&] { return backend->stopRecording(); });
  ASSERT_FALSE(stop);
  EXPECT_EQ(stop.error().message, "Nothing is recording.");
  const auto resume = onConnection([&] { return backend->resume(); });
  ASSERT_FALSE(resume);
  EXPECT_EQ(resume.error().message, "The recording isn't paused.");
}

TEST_F(AgentBackend, APauseThatCannotPauseSaysWhy) {
  const std::vector<std::pair<CaptureState, std::string>> cases = {
      {CaptureState::idle(), "Nothing is recording."},
      {CaptureState::countdown(2), "The countdown is still running; wait for it, then pause."},
      {CaptureState::paused(), "The recording is already paused."},
      {CaptureState::finishing(), "Nothing is recording."},
  };
  for (const auto& [state, message] : cases) {
    model->recordingRoad().captureState.set(state);
    const auto paused = onConnection([&] { return backend->pause(); });
    ASSERT_FALSE(paused) << message;
    EXPECT_EQ(paused.error().code, MCPErrorCode::notRecording);
    EXPECT_EQ(paused.error().message, message);
  }
  model->recordingRoad().captureState.set(CaptureState::idle());
}

TEST_F(AgentBackend, ListsKeptProjectsNewestFirst) {
  const auto projects = onConnection([&] { return backend->listProjects(20); });
  ASSERT_EQ(projects.size(), 1u);
  EXPECT_EQ(projects[0].id, openID());
  EXPECT_EQ(projects[0].duration, 10);
  EXPECT_TRUE(onConnection([&] { return backend->listProjects(0); }).empty());
}

// A package whose project.json is a FIFO is left out of the listing at once; were it waited on,
// the test opens the FIFO's other end so that the call ends and the failure shows.
TEST_F(AgentBackend, ListingLeavesOutAPackageWhoseDocumentIsAFIFO) {
  const std::filesystem::path piped = makePackage("Piped", root / "Projects");
  const std::filesystem::path document = ProjectPackage{piped}.projectFileURL();
  std::filesystem::remove(document);
  ASSERT_EQ(::mkfifo(document.c_str(), 0600), 0);
  auto listing = std::async(std::launch::async, [&] { return backend->listProjects(20); });
  const bool answered =
      pump([&] { return listing.wait_for(std::chrono::seconds(0)) == std::future_status::ready; });
  if (!answered) {
    const int writer = ::open(document.c_str(), O_WRONLY | O_NONBLOCK);
    if (writer >= 0) ::close(writer);
  }
  const auto projects = listing.get();
  EXPECT_TRUE(answered) << "the listing waited on the FIFO";
  ASSERT_EQ(projects.size(), 1u);
  EXPECT_EQ(projects[0].id, openID());
}

}  // namespace vx::app_backend_tests
