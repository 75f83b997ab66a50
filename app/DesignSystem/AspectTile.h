#pragma once
// One tile of the aspect picker: the canvas shape's outline and name, accent when it is the
// canvas's present shape.

#include <QAbstractButton>

#include "app/DesignSystem/AnimatedValue.h"
#include "core/Project/CanvasAspect.h"

namespace vx {

class AspectTile : public QAbstractButton {
 public:
  AspectTile(CanvasAspect preset, bool isOn, QWidget* parent = nullptr);

  static constexpr double kWidth = 46;
  static constexpr double kGlyphHeight = 24;
  static constexpr double kGlyphSide = 22;
  static constexpr double kFreeGlyphHeight = 13.64;
  static constexpr double kGap = 5;
  static constexpr double kVerticalPadding = 6;
  static constexpr double kRadius = 6;
  static constexpr double kGlyphRadius = 2;
  static constexpr double kNamePoints = 9.5;

  // The outline's size for a ratio (width over height): 22 points on the longer side; the shape
  // without a ratio gets a 22 × 13.64 frame with the sparkles symbol in it.
  static QSizeF glyphSize(std::optional<double> ratio);
  struct Look {
    QColor fill;
    QColor border;
    QColor glyph;
    double glyphLine;
    QColor name;
  };
  // The selected look wins over the hover fill.
  static Look look(bool isOn, bool hovering);
  // "name — detail".
  static QString toolTipText(const CanvasAspect& preset);

  const CanvasAspect& preset() const { return preset_; }
  void setOn(bool isOn);
  bool isOn() const { return isOn_; }
  bool isHovering() const { return hovering_.isOn(); }

  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void hideEvent(QHideEvent* event) override;

 private:
  CanvasAspect preset_;
  bool isOn_;
  AnimatedFlag hovering_;
};

}  // namespace vx
