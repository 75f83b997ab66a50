#pragma once
// The editor: the main window's page while a project is open. The toolbar on top; below it the
// tool rail, the inspector, the preview and the timeline. It owns the window's preview controller
// and the state of the editor's frame (the tool, the open sheets, the folded inspector, the
// palette), loads each newly opened project into the preview (which follows its edits and the
// model's playhead itself), answers the menu's play/pause and export requests and follows the
// selection with the tool.

#include <QPointer>
#include <QWidget>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "app/DesignSystem/AnimatedValue.h"
#include "app/Editor/CommandMenu.h"
#include "app/Editor/ExportSheet.h"
#include "app/Editor/ReadySheet.h"
#include "app/Model/EditorTool.h"
#include "app/Preview/PreviewPane.h"
#include "appmodel/Observable.h"
#include "core/Util/UUID.h"

class QDialog;

namespace vx {

class Alerter;
class AppModel;
class CommandMenu;
class EditorKeyFilter;
class EditorToolbar;
class FolderIcon;
class PreviewController;
class PreviewPane;
class ReadySheet;
class ToolRail;

class EditorView : public QWidget {
  Q_OBJECT

 public:
  // What the editor reaches outside itself; empty members take the desktop's own.
  struct Services {
    std::function<std::unique_ptr<PreviewController>()> makeController;
    ExportSheet::Desktop exportDesktop;
    std::function<std::optional<std::filesystem::path>(QWidget*, const QString&)> chooseShareFile;
    std::function<void()> showRecorderBar;
    Alerter* alerter = nullptr;
    FolderIcon* folderIcon = nullptr;
  };

  explicit EditorView(AppModel& model, QWidget* parent = nullptr);
  EditorView(AppModel& model, Services services, QWidget* parent = nullptr);
  ~EditorView() override;

  // --- The editor's state, for the shell and tests ---
  EditorTool tool() const { return tool_; }
  void setTool(EditorTool tool, bool animated = false);
  bool showsInspectorFlag() const { return showsInspector_; }
  bool inspectorShown() const;
  double measuredWidth() const { return width_; }
  double timelineHeight() const;
  double railWidth() const;

  PreviewController& controller() const { return *controller_; }
  EditorToolbar* toolbar() const { return toolbar_; }
  ToolRail* rail() const { return rail_; }
  QWidget* inspector() const { return inspector_; }
  PreviewPane* previewPane() const { return preview_; }
  QWidget* timeline() const { return timeline_; }
  // The sheets and the palette while they are open; null otherwise.
  ExportSheet* exportSheet() const { return exportSheet_.data(); }
  ReadySheet* readySheet() const { return readySheet_.data(); }
  QDialog* voiceoverSheet() const { return voiceover_.data(); }
  CommandMenu* commandMenu() const { return menu_.data(); }
  QWidget* paletteLayer() const { return palette_.data(); }
  // How often a project was loaded into the preview.
  int loads() const { return loads_; }

  // --- What the toolbar, the palette and the menus do ---
  void toggleCommands();
  void closeCommands();
  void openExport();
  void openVoiceover();
  void backToRecording();
  void newRecording();
  void togglePlayback();

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  class Body;

  void build();
  void layoutBody();
  void projectChanged();
  void projectOpened();
  void loadProject();
  void followSelection();
  void followReadySheet();
  void rebuildCommands();
  void reselect();
  void toolChanged();
  void setShowsInspector(bool shows);
  void leave(std::function<void()> then);
  Alerter& alerter();

  AppModel& model_;
  Services services_;
  std::unique_ptr<PreviewController> controller_;
  std::unique_ptr<Alerter> ownAlerter_;
  EditorTool tool_;
  bool showsInspector_;
  double width_ = 1440;
  double height_ = 880;
  std::optional<UUID> loadedID_;
  // A package was opened and the preview has not loaded it yet.
  bool openPending_ = false;
  std::uint64_t loadGeneration_ = 0;
  int loads_ = 0;
  EditorToolbar* toolbar_ = nullptr;
  Body* body_ = nullptr;
  ToolRail* rail_ = nullptr;
  QWidget* inspector_ = nullptr;
  PreviewPane* preview_ = nullptr;
  QWidget* timeline_ = nullptr;
  AnimatedValue inspectorShown_;
  QPointer<ExportSheet> exportSheet_;
  QPointer<ReadySheet> readySheet_;
  QPointer<QDialog> voiceover_;
  QPointer<QWidget> palette_;
  QPointer<CommandMenu> menu_;
  std::unique_ptr<EditorKeyFilter> keys_;
  std::vector<Subscription> subscriptions_;
};

}  // namespace vx
