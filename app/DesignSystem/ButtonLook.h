#pragma once
// What a button style decides for one state of a button: its colours, shadow and scale, plus the
// fixed metrics of the style. The styles compute it as a pure function of the state.

#include <QColor>
#include <QFont>

namespace vx {

// The state a button is drawn in. `enabled` comes from the surroundings (a disabled container
// disables its buttons).
struct ButtonState {
  bool enabled = true;
  bool pressed = false;
  bool hovering = false;
  bool operator==(const ButtonState&) const = default;
};

struct ButtonLook {
  QColor fill;
  QColor text;
  QColor border;                 // transparent for none
  bool highlightBorder = false;  // the border is the white top highlight fading downwards instead
  QColor shadow;                 // transparent for none
  double shadowBlur = 0;
  double scale = 1;
};

// The straight blend between two looks (colours, blur and scale), t in 0…1.
ButtonLook mix(const ButtonLook& from, const ButtonLook& to, double t);

struct ButtonMetrics {
  QFont font;
  double padding = 0;  // on the left and on the right
  double height = 0;
  double radius = 0;
  bool isWide = false;
};

}  // namespace vx
