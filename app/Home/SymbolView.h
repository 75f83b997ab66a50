#pragma once
// One symbol, in a colour, in the square a symbol takes beside text of a given size.

#include <QColor>
#include <QWidget>

namespace vx {

class SymbolView : public QWidget {
 public:
  SymbolView(const QString& name, double points, const QColor& color, QWidget* parent = nullptr);

  void set(const QString& name, const QColor& color);
  const QString& name() const { return name_; }
  const QColor& color() const { return color_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QString name_;
  QColor color_;
};

// A small capsule badge in `points` of semibold text on `fill` ("Optional").
class CapsuleBadge : public QWidget {
 public:
  CapsuleBadge(const QString& text, double points, const QColor& textColor, const QColor& fill,
               QSizeF padding, QWidget* parent = nullptr);

  const QString& text() const { return text_; }
  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QString text_;
  QFont font_;
  QColor textColor_;
  QColor fill_;
  QSizeF padding_;
};

}  // namespace vx
