#pragma once
// The zoom tool's inspector: the selected zoom's editor and the "All zooms" list. The editor's
// rows are rebuilt when another zoom is selected or its kind changes; other edits update them.

#include <QWidget>
#include <optional>
#include <vector>

#include "app/Model/RowBuilder.h"
#include "appmodel/Observable.h"
#include "core/Util/UUID.h"

class QLabel;
class QVBoxLayout;

namespace vx {

class OpenDocument;
class EditorPreview;
class LabeledSlider;
class StyledButton;
class Panel;

class ZoomInspector : public QWidget {
 public:
  ZoomInspector(OpenDocument& document, EditorPreview& preview, QWidget* parent = nullptr);

  void sync();

  Panel* editorPanel() const { return editorPanel_; }
  QWidget* listContent() const { return list_; }
  // The list's row buttons, in list order.
  const std::vector<QWidget*>& rows() const { return rows_; }
  LabeledSlider* slider(const QString& label) const;
  StyledButton* centreButton() const { return centre_; }
  QWidget* deleteButton() const { return delete_; }

 private:
  void rebuildEditor();
  void rebuildList();

  OpenDocument& document_;
  EditorPreview& preview_;
  QVBoxLayout* stack_ = nullptr;
  Panel* editorPanel_ = nullptr;
  QWidget* list_ = nullptr;
  QVBoxLayout* listColumn_ = nullptr;
  std::vector<QWidget*> rows_;
  std::optional<RowBuilder> editorRows_;
  std::vector<std::function<void()>> syncs_;
  StyledButton* centre_ = nullptr;
  QWidget* delete_ = nullptr;
  // What the editor was built for: the zoom, its style, following and automatic flag.
  std::optional<std::tuple<UUID, int, bool, bool>> builtFor_;
  bool builtEmpty_ = false;
  Subscription project_;
  Subscription selection_;
};

}  // namespace vx
