#pragma once
// The window every surface of the recorder lives in: a frameless tool window that is shown without
// taking the focus, floats above other applications on every desktop, stays out of the taskbar and
// the pager, can let every click through, and is stacked in our own level order (a panel of level 5
// stays above those of level 4). While window protection is on it carries our own-window mark.
// Made once by its creator and only ordered out afterwards; main thread only.

#include <QPixmap>
#include <QRegion>
#include <QWidget>
#include <expected>
#include <functional>
#include <memory>
#include <optional>

#include "core/Util/RectF.h"
#include "platform/display/DesktopError.h"

namespace vx {

class PanelWindows;

class FloatingPanel : public QWidget {
  Q_OBJECT

 public:
  // The recorder's levels: the bar and the camera bubble above the overlays, countdown and outline.
  static constexpr int kBarLevel = 5;
  static constexpr int kOverlayLevel = 4;

  FloatingPanel(int level, bool ignoresMouse);
  ~FloatingPanel() override;

  int level() const { return level_; }
  bool ignoresMouse() const { return ignoresMouse_; }
  // Read live: a panel that lets clicks through never takes the keyboard.
  void setIgnoresMouse(bool ignores);
  bool canBecomeKey() const { return !ignoresMouse_; }
  bool canBecomeMain() const { return false; }

  // The one view that fills the panel; the panel owns it. A later call replaces (and deletes) the
  // one before.
  void setContent(QWidget* content);
  QWidget* content() const { return content_; }

  // The frame in global points (origin at the primary display's bottom-left, y upward), held to
  // what X11 geometry takes (sides of 1…32767 pixels).
  void setFrame(const RectF& globalFrame);
  RectF frame() const;
  void setOrigin(PointF globalOrigin);

  // Shows the panel without activating anything and puts it on top of its level.
  void orderFront();
  void orderOut();
  bool isShown() const { return isVisible(); }
  // Keeps this panel above `other` where a window manager stacks our panels itself (and may raise
  // a lower level's panel over it as it takes the focus); null: no longer.
  void stayAbove(FloatingPanel* other);
  // Gives the panel the keyboard when it can take it.
  void makeKey();
  // For a panel that grows and shrinks about its centre with its content centred in it: what it
  // shows stays in place while the window is resized, until it is drawn at its new size.
  void setKeepsContentCentred(bool keeps);
  // What opens the panel's X connection when it first needs one, in place of opening it then (the
  // launch opens the bar's while Qt starts). Before the panel's first need of it.
  void setConnectionOpener(std::function<std::expected<PanelWindows, DesktopError>()> open);

  // Without a compositing manager the X server shows a translucent window's clear pixels as black.
  // A panel with a shape then keeps to it (in its own coordinates, asked at each showing and each
  // refreshShape() of a shown panel); one that asks for the desktop backdrop paints the desktop as it was when it
  // was shown beneath its content. A content widget with the property kDesktopBackdropProperty set
  // asks for the backdrop itself.
  static constexpr const char* kDesktopBackdropProperty = "vexmaraDesktopBackdrop";
  void setOpaqueShape(std::function<QRegion(QSize)> shape);
  void refreshShape();
  void setDesktopBackdrop(bool wanted);
  // Whether a compositing manager draws our translucency (always off X11, where it does not matter);
  // while shown, as the display answered at the showing.
  bool isComposited() const;
  bool hasDesktopBackdrop() const { return !backdrop_.isNull(); }

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void hideEvent(QHideEvent* event) override;

 private:
  // The desktop behaviour through the display server; nothing off X11.
  void applyDesktopBehaviour();
  void restackPanels();
  void keepShape(bool composited);

  struct X11;
  const int level_;
  bool ignoresMouse_;
  QWidget* content_ = nullptr;
  std::unique_ptr<X11> x11_;
  std::function<QRegion(QSize)> shape_;
  bool backdropWanted_ = false;
  bool keepsContentCentred_ = false;
  QPixmap backdrop_;
  // The compositing manager's answer for the showing under way; asked again at the next one.
  std::optional<bool> composited_;
  // Whether a window manager stacks our panels, as this showing found.
  std::optional<bool> managed_;
};

}  // namespace vx
