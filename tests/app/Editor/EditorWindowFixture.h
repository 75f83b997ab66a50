#pragma once
// An editor window over the test model: a preview controller on the test's clock and main queue
// (drawing on the render thread only when asked), a scripted alerter, a folder icon that records
// its calls, and save dialogs answered by the test.

#include <QApplication>
#include <QTest>
#include <QVBoxLayout>

#include <filesystem>
#include <memory>
#include <optional>
#include <vector>

#include "app/Editor/EditorView.h"
#include "app/Editor/FolderIcon.h"
#include "app/Preview/PreviewController.h"
#include "support/AppModelFixture.h"
#include "support/ManualPreviewTimers.h"
#include "tests/app/Shell/ScriptedAlerter.h"

namespace vx::testing {

class RecordingFolderIcon final : public FolderIcon {
 public:
  struct Call {
    std::filesystem::path folder;
    std::filesystem::path image;
  };
  bool set(const std::filesystem::path& folder, const std::filesystem::path& image) override {
    calls.push_back({folder, image});
    return true;
  }
  std::vector<Call> calls;
};

class EditorWindowFixture : public AppModelFixture {
 protected:
  ManualPreviewTimers timers{clock};
  ScriptedAlerter alerter;
  RecordingFolderIcon icons;
  int barsShown = 0;
  std::optional<std::filesystem::path> exportTo;
  std::vector<std::filesystem::path> copied;
  std::unique_ptr<QWidget> window;
  EditorView* editor = nullptr;

  ~EditorWindowFixture() override {
    window.reset();
    main.runPending();
  }

  EditorView::Services editorServices(bool renders) {
    EditorView::Services s;
    s.makeController = [this, renders] {
      PreviewController::Services p;
      p.clock = &clock;
      p.timers = &timers;
      p.mainQueue = &main;
      p.makesRenderer = renders;
      p.buildMix = [](const DemoProject&, const ProjectPackage&) {
        return std::expected<AudioMixer::Result, AudioMixError>(AudioMixer::Result{});
      };
      return std::make_unique<PreviewController>(std::move(p));
    };
    s.exportDesktop.chooseFile = [this](QWidget*, const QString&, ExportContainer) { return exportTo; };
    s.exportDesktop.reveal = [](const std::filesystem::path&) {};
    s.chooseShareFile = [](QWidget*, const QString&) { return std::optional<std::filesystem::path>(); };
    s.showRecorderBar = [this] { ++barsShown; };
    s.alerter = &alerter;
    s.folderIcon = &icons;
    return s;
  }

  // The editor in a window of `size`, shown and active.
  EditorView& showEditor(QSize size, bool renders = false) {
    window = std::make_unique<QWidget>();
    auto* layout = new QVBoxLayout(window.get());
    layout->setContentsMargins(0, 0, 0, 0);
    editor = new EditorView(*model, editorServices(renders), window.get());
    layout->addWidget(editor);
    window->resize(size);
    window->show();
    window->activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(window.get()));
    settleEvents();
    return *editor;
  }

  // Runs Qt's events and the model's main queue until nothing is left of either.
  void settleEvents() {
    for (int i = 0; i < 4; ++i) {
      QApplication::processEvents();
      main.runPending();
    }
  }
  // Both event loops until `done` holds, for work finished on other threads.
  bool settleUntil(const std::function<bool()>& done) {
    return pump([&] {
      QApplication::processEvents();
      return done();
    });
  }
};

}  // namespace vx::testing
