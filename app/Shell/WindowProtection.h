#pragma once
// Keeping our own windows out of our recordings: every top-level window and panel the application
// shows is marked through the display (WindowProtectionMark.h), and the capture engine leaves marked
// windows out. VEXMARA_ALLOW_CAPTURE=1 switches it off for one run. X11 has no per-window exclusion,
// so other programs can still capture them.

#include <QObject>

class QWidget;

namespace vx {

namespace WindowProtection {
// False exactly when VEXMARA_ALLOW_CAPTURE is "1"; read again on every call.
bool isEnabled();
// Marks `window`'s top-level window once, when protection is on and it runs on an X display. It
// stays marked for its whole life.
void protect(QWidget* window);
// Whether `window` has been marked.
bool isProtected(const QWidget* window);
}  // namespace WindowProtection

// Protects every top-level widget of the application as it is first shown, before it is mapped.
class WindowProtector final : public QObject {
  Q_OBJECT

 public:
  // Watches the whole application while it lives.
  explicit WindowProtector(QObject* parent = nullptr);
  ~WindowProtector() override;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
};

}  // namespace vx
