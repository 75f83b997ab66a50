#pragma once
// One export preset in the sheet's grid: its shape, name, size and format; the chosen one in the
// accent.

#include <QAbstractButton>

#include "core/Project/ExportPreset.h"

namespace vx {

class PresetCard : public QAbstractButton {
 public:
  PresetCard(ExportPreset preset, QWidget* parent = nullptr);

  static constexpr int kPadding = 12;
  static constexpr int kLineSpacing = 6;
  static constexpr double kRadius = 8;
  static constexpr double kGlyphSide = 14;

  // The outline of the preset's shape, 14 points on its longer side.
  static QSizeF glyphSize(const ExportPreset& preset);
  // "Animated GIF" or the codec's name.
  static QString formatLine(const ExportPreset& preset);

  const ExportPreset& preset() const { return preset_; }
  void setSelected(bool selected);
  bool isSelected() const { return selected_; }

  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  ExportPreset preset_;
  bool selected_ = false;
};

}  // namespace vx
