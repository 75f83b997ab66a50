#pragma once
// One line of plain text that ends in an ellipsis when it does not fit its width.

#include <QColor>
#include <QFont>
#include <QWidget>

namespace vx {

class ElidedLabel : public QWidget {
 public:
  ElidedLabel(const QString& text, const QFont& font, const QColor& color, QWidget* parent = nullptr);

  void setText(const QString& text);
  const QString& text() const { return text_; }
  void setColor(const QColor& color);
  void setAlignment(Qt::Alignment alignment);
  // The text as drawn at the present width.
  QString shownText() const;

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QString text_;
  QColor color_;
  Qt::Alignment alignment_ = Qt::AlignLeft | Qt::AlignVCenter;
};

}  // namespace vx
