#pragma once
// The privacy tool's inspector: the auto-redaction panel, then "Hide something" (three tiles that
// add a region at the playhead), the list of regions and the selected region's editor.

#include <QWidget>
#include <optional>
#include <vector>

#include "app/Inspectors/PrivacyInspectorState.h"
#include "app/Model/RowBuilder.h"
#include "appmodel/Observable.h"

class QVBoxLayout;

namespace vx {

class AppModel;
class AutoRedactPanel;
class EditorPreview;
class LabeledSlider;
class Panel;

// A tile that adds a region: its symbol over its title, filled with the accent when primary.
class AddRegionTile : public QWidget {
 public:
  AddRegionTile(const QString& title, const QString& symbol, bool isPrimary, std::function<void()> action,
                QWidget* parent = nullptr);
  QSize sizeHint() const override { return {70, 58}; }
  const QString& title() const { return title_; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  QString title_;
  QString symbol_;
  bool isPrimary_;
  std::function<void()> action_;
};

class PrivacyInspector : public QWidget {
 public:
  PrivacyInspector(AppModel& model, EditorPreview& preview, QWidget* parent = nullptr);
  ~PrivacyInspector() override;

  void sync();

  AutoRedactPanel* autoRedact() const { return autoRedact_; }
  const std::vector<AddRegionTile*>& tiles() const { return tiles_; }
  Panel* regionsPanel() const { return regions_; }
  Panel* editorPanel() const { return editor_; }
  const std::vector<QWidget*>& regionRows() const { return rowWidgets_; }

 private:
  void rebuildRows(const std::vector<PrivacyInspectorState::Row>& rows);
  void rebuildEditor();

  AppModel& model_;
  EditorPreview& preview_;
  QVBoxLayout* stack_ = nullptr;
  AutoRedactPanel* autoRedact_ = nullptr;
  std::vector<AddRegionTile*> tiles_;
  Panel* regions_ = nullptr;
  QWidget* none_ = nullptr;
  QVBoxLayout* rowStack_ = nullptr;
  std::vector<QWidget*> rowWidgets_;
  std::vector<PrivacyInspectorState::Row> rowsShown_;
  bool rowsBuilt_ = false;
  Panel* editor_ = nullptr;
  std::optional<UUID> editing_;
  std::optional<RowBuilder> editorRows_;
  std::vector<Subscription> subscriptions_;
};

}  // namespace vx
