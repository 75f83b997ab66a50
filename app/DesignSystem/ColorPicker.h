#pragma once
// The system's colour picker as the colour wells use it: opened over a parent with a starting
// colour, with or without opacity, it reports every colour the user sets until it is closed. Tests
// give a fake that reports the colours they choose.

#include <QColor>
#include <functional>

class QWidget;

namespace vx {

class ColorPicker {
 public:
  virtual ~ColorPicker() = default;
  // `reported` may be called many times (a drag in the picker reports each colour); it is never
  // called after `parent` has gone.
  virtual void pick(QWidget* parent, const QColor& initial, bool withAlpha,
                    std::function<void(const QColor&)> reported) = 0;
};

// QColorDialog, shown beside the window and not modal, reporting each colour as it changes.
class DialogColorPicker : public ColorPicker {
 public:
  void pick(QWidget* parent, const QColor& initial, bool withAlpha,
            std::function<void(const QColor&)> reported) override;
};

}  // namespace vx
