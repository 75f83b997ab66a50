#pragma once
// Builds a picture of a desktop area from the top-level windows that a filter lets through, each
// from its Composite pixmap in stacking order, over the root's background picture, or else over what
// the root itself shows (its background colour where windows hide it); an application's windows
// over black. Windows
// of the root's depth are copied; others (ARGB) go through XRender.

#include <xcb/xcb.h>

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "core/Util/RectF.h"
#include "platform/display/GrabError.h"
#include "platform/display/ScreenGrabber.h"

namespace vx {

// Whether the server has Composite 0.2, which names a window's pixmap.
bool hasWindowPixmaps(xcb_connection_t* connection);

class X11WindowCompositor {
 public:
  // Redirects the root's children (automatically: the server still shows them) so that each keeps
  // a pixmap of its own. Fails without Composite 0.2.
  static std::expected<X11WindowCompositor, GrabError> make(xcb_connection_t* connection, xcb_window_t root,
                                                            std::uint8_t rootDepth, xcb_visualid_t rootVisual,
                                                            RectF area, WindowFilter filter);
  X11WindowCompositor(X11WindowCompositor&& other) noexcept;
  X11WindowCompositor& operator=(X11WindowCompositor&&) = delete;
  ~X11WindowCompositor();

  // Composes the area into the pixmap; read it afterwards.
  std::expected<void, GrabError> compose();
  // Each top-level window has a damage of its own, made when a composition first finds it, whose
  // DamageNotify events tell of drawing at once. This clears them all for the next change.
  void clearWindowDamage();
  // Whether a DamageNotify of `damage` is the one the server sends when a damage is made (it damages
  // the whole window then); that one tells of no change.
  bool isCreationNotice(std::uint32_t damage);
  // A window's first drawing after it was asked to repaint: until every shown window has drawn,
  // some pictures may still be the screen as it was before (a countdown over them, say).
  // `sequence` is the notice's own.
  void notePainted(std::uint32_t damage, std::uint16_t sequence);
  bool awaitsRepaints() const { return !unpainted_.empty(); }
  // Waits again for every shown window: a window going away or moving exposes those below it (the
  // countdown as it goes), whose pictures are stale there until they repaint.
  void awaitRepaints();
  xcb_pixmap_t pixmap() const { return pixmap_; }

 private:
  struct Identity {
    std::optional<std::int32_t> processID;
    std::optional<std::string> applicationID;
    bool isProtected = false;
  };

  X11WindowCompositor() = default;
  void loadRender(xcb_visualid_t rootVisual);
  Identity identify(xcb_window_t window, int depth);
  bool shows(const Identity& identity) const;
  // Makes the damage of a top-level window; returns it.
  std::uint32_t watch(xcb_window_t window);
  // Watches every top-level window that can draw, and waits for the repaints of the shown ones.
  void watchShownWindows();
  // The root's colour at a place of the area or the screen that none of `covering` hides, when
  // there is one, into rootColour_.
  void learnRootColour(const std::vector<xcb_rectangle_t>& covering);
  void fillWith(std::uint32_t pixel, const xcb_rectangle_t& rect);
  // XRender's picture format of a visual; 0 when XRender is missing or the visual unknown.
  std::uint32_t formatOf(xcb_visualid_t visual) const;

  xcb_connection_t* connection_ = nullptr;
  xcb_window_t root_ = 0;
  std::uint8_t depth_ = 24;
  RectF area_{};
  WindowFilter filter_{};
  xcb_pixmap_t pixmap_ = 0;
  xcb_gcontext_t gc_ = 0;
  xcb_atom_t wmPid_ = XCB_ATOM_NONE;
  xcb_atom_t protectedMark_ = XCB_ATOM_NONE;
  xcb_atom_t rootPicture_ = XCB_ATOM_NONE;
  std::int32_t screenWidth_ = 0;
  std::int32_t screenHeight_ = 0;
  // Whether the server's pixels come in the other byte order.
  bool swapsPixels_ = false;
  // The root's background colour as a pixel value, as last seen.
  std::uint32_t rootColour_ = 0;
  std::unordered_map<xcb_window_t, Identity> identities_;
  // XRender: the composed pixmap as a picture, and the format of each visual.
  std::uint32_t picture_ = 0;
  std::unordered_map<xcb_visualid_t, std::uint32_t> visualFormats_;
  std::unordered_map<xcb_window_t, std::uint32_t> damages_;
  // Damages whose creation notice has not come yet.
  std::unordered_set<std::uint32_t> freshDamages_;
  // Damages of the windows shown when the recording began, and of those that have not drawn since
  // they were last exposed.
  std::vector<std::uint32_t> awaited_;
  std::unordered_set<std::uint32_t> unpainted_;
  // The sequence number from which damage notices tell of the clients' repaints.
  std::uint16_t repaintsFrom_ = 0;
};

}  // namespace vx
