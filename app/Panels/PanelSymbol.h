#pragma once
// A symbol of the interface's set beside text, at the size the type scale gives `points`.

#include <QColor>
#include <QString>
#include <QWidget>

namespace vx {

class PanelSymbol : public QWidget {
 public:
  PanelSymbol(const QString& name, double points, const QColor& colour, QWidget* parent = nullptr);
  void setSymbol(const QString& name, const QColor& colour);
  const QString& name() const { return name_; }
  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QString name_;
  double points_;
  QColor colour_;
};

}  // namespace vx
