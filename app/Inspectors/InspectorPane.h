#pragma once
// The editor's side pane: one inspector at a time, the clip inspector while a clip is selected,
// else the current tool's. The inspector is built afresh when the tool or the selected clip
// changes, except the canvas inspector, the one shown whenever nothing is selected: it is built
// once and hidden while another shows. Project edits update the shown inspector in place. Without
// scroll bars, on the canvas colour.

#include <QScrollArea>
#include <memory>
#include <optional>
#include <vector>

#include "app/DesignSystem/Choice.h"
#include "app/Inspectors/InspectorRouting.h"
#include "app/Inspectors/InspectorServices.h"
#include "app/Inspectors/WallpaperListing.h"
#include "app/Model/EditorTool.h"
#include "appmodel/Observable.h"

class QVBoxLayout;

namespace vx {

class AppModel;
class CanvasInspector;
class EditorPreview;

class InspectorPane : public QScrollArea {
 public:
  InspectorPane(AppModel& model, EditorPreview& preview, Binding<EditorTool> tool,
                QWidget* parent = nullptr);
  // The same with the caller's colour picker, open panel and wallpaper listing (tests).
  InspectorPane(AppModel& model, EditorPreview& preview, Binding<EditorTool> tool,
                InspectorServices services, WallpaperListing::Lister wallpapers, QWidget* parent = nullptr);
  ~InspectorPane() override;

  static constexpr int kPadding = 12;

  // The editor calls this after every change of its tool. A different tool than the one shown
  // drops a clip selection, ends crop editing and shows the tool's inspector.
  void toolDidChange();

  const InspectorRouting::Choice& shown() const { return shown_; }
  // The inspector widget on show.
  QWidget* inspector() const { return inspector_; }

 private:
  void followSelection();
  void showInspector(const InspectorRouting::Choice& choice);

  AppModel& model_;
  EditorPreview& preview_;
  Binding<EditorTool> tool_;
  std::unique_ptr<ColorPicker> ownColours_;
  std::unique_ptr<ImageOpenPanel> ownImages_;
  std::unique_ptr<FileOpenPanel> ownFiles_;
  InspectorServices services_;
  WallpaperListing::Lister wallpapers_;
  std::optional<EditorTool> lastTool_;
  InspectorRouting::Choice shown_;
  QVBoxLayout* stack_ = nullptr;
  QWidget* inspector_ = nullptr;
  CanvasInspector* canvas_ = nullptr;
  Subscription selection_;
};

}  // namespace vx
