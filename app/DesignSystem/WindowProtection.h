#pragma once
// Keeping our own windows out of our recordings: every top-level window and panel the application
// shows is marked through the display (WindowProtectionMark.h), and the capture engine leaves marked
// windows out. VEXMARA_ALLOW_CAPTURE=1 switches it off for one run. X11 has no per-window exclusion,
// so other programs can still capture them.

#include <QObject>
#include <QWidget>
#include <cstdint>
#include <functional>

namespace vx {

namespace WindowProtection {
// False exactly when VEXMARA_ALLOW_CAPTURE is "1"; read again on every call.
bool isEnabled();
// Marks `widget`'s top-level window once, when protection is on. It stays marked for its whole life.
void protect(QWidget* widget);
// The same, the mark written by `mark` (with a connection its caller keeps, given the X window id;
// true once written) instead of by a connection opened for it.
void protect(QWidget* widget, const std::function<bool(std::uint32_t)>& mark);
// Whether `window` has been marked (off an X display, where nothing records it: whether it was
// asked to be).
bool isProtected(const QWidget* window);
}  // namespace WindowProtection

// Protects whatever window it is placed in: a zero-size view that marks its window when it first
// lands in one, before the window is mapped, and again in every window it is moved into. A
// protector never in a window changes nothing; a window it leaves stays protected.
class WindowProtector final : public QWidget {
  Q_OBJECT

 public:
  explicit WindowProtector(QWidget* parent = nullptr);

 protected:
  bool event(QEvent* event) override;

 private:
  void protectWindow();
};

// Puts a WindowProtector behind `content`, taking no room and drawing nothing; gives `content`.
QWidget* protectedFromCapture(QWidget* content);

// The windows the application does not build itself (alerts, file choosers, menus, tool tips):
// each top-level widget is protected as it is first shown, before it is mapped.
class TopLevelProtector final : public QObject {
  Q_OBJECT

 public:
  // Watches the whole application while it lives.
  explicit TopLevelProtector(QObject* parent = nullptr);
  ~TopLevelProtector() override;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
};

}  // namespace vx
