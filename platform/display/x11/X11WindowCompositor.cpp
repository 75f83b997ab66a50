#include "platform/display/x11/X11WindowCompositor.h"

#include <xcb/composite.h>
#include <xcb/damage.h>
#include <xcb/render.h>
#include <xcb/shape.h>

#include <algorithm>
#include <bit>
#include <cstring>
#include <unordered_set>
#include <utility>

#include "platform/display/x11/X11WindowReader.h"
#include "platform/display/x11/XcbConnection.h"

namespace vx {
namespace {

// Reparenting window managers put the client one or two levels below the frame they give it.
constexpr int identitySearchDepth = 3;

xcb_atom_t internAtom(xcb_connection_t* c, const char* name) {
  XcbReply<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(
      c, xcb_intern_atom(c, 0, static_cast<std::uint16_t>(std::strlen(name)), name), nullptr));
  return reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
}

std::int16_t clampedCoordinate(double value) {
  return static_cast<std::int16_t>(std::clamp(value, -32768.0, 32767.0));
}

void exposeTree(xcb_connection_t* c, xcb_window_t parent, int depth) {
  XcbReply<xcb_query_tree_reply_t> tree(xcb_query_tree_reply(c, xcb_query_tree(c, parent), nullptr));
  if (!tree) return;
  const xcb_window_t* children = xcb_query_tree_children(tree.get());
  for (int i = 0; i < xcb_query_tree_children_length(tree.get()); ++i) {
    xcb_clear_area(c, 1, children[i], 0, 0, 0, 0);
    if (depth > 1) exposeTree(c, children[i], depth - 1);
  }
}

// The parts of a window's bounding shape in root coordinates; its frame when it has no shape.
std::vector<xcb_rectangle_t> boundingShape(xcb_connection_t* c, xcb_window_t window,
                                           const xcb_rectangle_t& frame) {
  XcbReply<xcb_shape_get_rectangles_reply_t> shape(
      xcb_shape_get_rectangles_reply(c, xcb_shape_get_rectangles(c, window, XCB_SHAPE_SK_BOUNDING), nullptr));
  if (!shape) return {frame};
  const xcb_rectangle_t* parts = xcb_shape_get_rectangles_rectangles(shape.get());
  const int count = xcb_shape_get_rectangles_rectangles_length(shape.get());
  std::vector<xcb_rectangle_t> placed;
  placed.reserve(static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i) {
    placed.push_back({static_cast<std::int16_t>(frame.x + parts[i].x),
                      static_cast<std::int16_t>(frame.y + parts[i].y), parts[i].width, parts[i].height});
  }
  return placed;
}

}  // namespace

bool hasWindowPixmaps(xcb_connection_t* connection) {
  XcbReply<xcb_composite_query_version_reply_t> version(
      xcb_composite_query_version_reply(connection, xcb_composite_query_version(connection, 0, 2), nullptr));
  return version && (version->major_version > 0 || version->minor_version >= 2);
}

std::expected<X11WindowCompositor, GrabError> X11WindowCompositor::make(xcb_connection_t* connection,
                                                                        xcb_window_t root,
                                                                        std::uint8_t rootDepth,
                                                                        xcb_visualid_t rootVisual, RectF area,
                                                                        WindowFilter filter) {
  if (!hasWindowPixmaps(connection)) return std::unexpected(GrabError::extensionMissing("Composite 0.2"));
  if (area.width < 1 || area.height < 1 || area.width > 32767 || area.height > 32767)
    return std::unexpected(GrabError::targetGone());

  X11WindowCompositor result;
  result.connection_ = connection;
  result.root_ = root;
  result.depth_ = rootDepth;
  result.area_ = area;
  result.filter_ = std::move(filter);
  xcb_composite_redirect_subwindows(connection, root, XCB_COMPOSITE_REDIRECT_AUTOMATIC);
  // A pixmap starts as a copy of the screen, so the covered parts of a window are whatever covered
  // them; asking the windows (and the clients inside window-manager frames) to repaint fills them in.
  // Their damages are made first, so that the repaint each one answers with is seen.
  result.wmPid_ = internAtom(connection, "_NET_WM_PID");
  result.protectedMark_ = internAtom(connection, "_VEXMARA_PROTECTED");
  result.watchShownWindows();
  exposeTree(connection, root, 2);
  result.awaitRepaints();
  result.pixmap_ = xcb_generate_id(connection);
  xcb_create_pixmap(connection, rootDepth, result.pixmap_, root, static_cast<std::uint16_t>(area.width),
                    static_cast<std::uint16_t>(area.height));
  result.gc_ = xcb_generate_id(connection);
  const std::uint32_t values[] = {0, 0};
  xcb_create_gc(connection, result.gc_, result.pixmap_, XCB_GC_FOREGROUND | XCB_GC_GRAPHICS_EXPOSURES,
                values);
  result.loadRender(rootVisual);
  result.rootPicture_ = internAtom(connection, "_XROOTPMAP_ID");
  XcbReply<xcb_get_geometry_reply_t> screen(
      xcb_get_geometry_reply(connection, xcb_get_geometry(connection, root), nullptr));
  if (!screen) return std::unexpected(GrabError::connectionLost());
  result.screenWidth_ = screen->width;
  result.screenHeight_ = screen->height;
  result.swapsPixels_ =
      xcb_get_setup(connection)->image_byte_order !=
      (std::endian::native == std::endian::little ? XCB_IMAGE_ORDER_LSB_FIRST : XCB_IMAGE_ORDER_MSB_FIRST);
  return result;
}

X11WindowCompositor::X11WindowCompositor(X11WindowCompositor&& other) noexcept
    : connection_(std::exchange(other.connection_, nullptr)),
      root_(other.root_),
      depth_(other.depth_),
      area_(other.area_),
      filter_(std::move(other.filter_)),
      pixmap_(std::exchange(other.pixmap_, 0)),
      gc_(std::exchange(other.gc_, 0)),
      wmPid_(other.wmPid_),
      protectedMark_(other.protectedMark_),
      rootPicture_(other.rootPicture_),
      screenWidth_(other.screenWidth_),
      screenHeight_(other.screenHeight_),
      swapsPixels_(other.swapsPixels_),
      rootColour_(other.rootColour_),
      identities_(std::move(other.identities_)),
      picture_(std::exchange(other.picture_, 0)),
      visualFormats_(std::move(other.visualFormats_)),
      damages_(std::move(other.damages_)),
      freshDamages_(std::move(other.freshDamages_)),
      awaited_(std::move(other.awaited_)),
      unpainted_(std::move(other.unpainted_)),
      repaintsFrom_(other.repaintsFrom_) {}

X11WindowCompositor::~X11WindowCompositor() {
  if (!connection_) return;
  if (picture_) xcb_render_free_picture(connection_, picture_);
  for (const auto& [window, damage] : damages_) xcb_damage_destroy(connection_, damage);
  xcb_free_gc(connection_, gc_);
  xcb_free_pixmap(connection_, pixmap_);
  xcb_composite_unredirect_subwindows(connection_, root_, XCB_COMPOSITE_REDIRECT_AUTOMATIC);
  xcb_flush(connection_);
}

void X11WindowCompositor::loadRender(xcb_visualid_t rootVisual) {
  xcb_connection_t* c = connection_;
  XcbReply<xcb_render_query_version_reply_t> version(
      xcb_render_query_version_reply(c, xcb_render_query_version(c, 0, 11), nullptr));
  if (!version) return;
  XcbReply<xcb_render_query_pict_formats_reply_t> formats(
      xcb_render_query_pict_formats_reply(c, xcb_render_query_pict_formats(c), nullptr));
  if (!formats) return;
  for (auto screens = xcb_render_query_pict_formats_screens_iterator(formats.get()); screens.rem > 0;
       xcb_render_pictscreen_next(&screens)) {
    for (auto depths = xcb_render_pictscreen_depths_iterator(screens.data); depths.rem > 0;
         xcb_render_pictdepth_next(&depths)) {
      for (auto visuals = xcb_render_pictdepth_visuals_iterator(depths.data); visuals.rem > 0;
           xcb_render_pictvisual_next(&visuals)) {
        visualFormats_[visuals.data->visual] = visuals.data->format;
      }
    }
  }
  const std::uint32_t format = formatOf(rootVisual);
  if (format == 0) return;
  picture_ = xcb_generate_id(c);
  xcb_render_create_picture(c, picture_, pixmap_, format, 0, nullptr);
}

std::uint32_t X11WindowCompositor::formatOf(xcb_visualid_t visual) const {
  const auto found = visualFormats_.find(visual);
  return found == visualFormats_.end() ? 0 : found->second;
}

X11WindowCompositor::Identity X11WindowCompositor::identify(xcb_window_t window, int depth) {
  xcb_connection_t* c = connection_;
  auto pidCookie = xcb_get_property(c, 0, window, wmPid_, XCB_ATOM_CARDINAL, 0, 1);
  auto classCookie = xcb_get_property(c, 0, window, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 0, 256);
  auto markCookie = xcb_get_property(c, 0, window, protectedMark_, XCB_ATOM_CARDINAL, 0, 1);
  XcbReply<xcb_get_property_reply_t> pid(xcb_get_property_reply(c, pidCookie, nullptr));
  XcbReply<xcb_get_property_reply_t> wmClass(xcb_get_property_reply(c, classCookie, nullptr));
  XcbReply<xcb_get_property_reply_t> mark(xcb_get_property_reply(c, markCookie, nullptr));
  Identity identity;
  identity.isProtected = mark && mark->type != XCB_ATOM_NONE;
  if (pid && pid->format == 32 && xcb_get_property_value_length(pid.get()) >= 4) {
    identity.processID = *static_cast<const std::int32_t*>(xcb_get_property_value(pid.get()));
  }
  if (wmClass && wmClass->format == 8) {
    identity.applicationID = X11WindowReader::applicationID(
        {static_cast<const char*>(xcb_get_property_value(wmClass.get())),
         static_cast<std::size_t>(xcb_get_property_value_length(wmClass.get()))});
  }
  if (identity.processID || identity.applicationID || identity.isProtected || depth <= 1) return identity;

  XcbReply<xcb_query_tree_reply_t> tree(xcb_query_tree_reply(c, xcb_query_tree(c, window), nullptr));
  if (!tree) return identity;
  const xcb_window_t* children = xcb_query_tree_children(tree.get());
  for (int i = 0; i < xcb_query_tree_children_length(tree.get()); ++i) {
    Identity inner = identify(children[i], depth - 1);
    if (inner.processID || inner.applicationID || inner.isProtected) return inner;
  }
  return identity;
}

bool X11WindowCompositor::shows(const Identity& identity) const {
  if (filter_.onlyApplication) return identity.applicationID == filter_.onlyApplication;
  if (filter_.excludesProtected && identity.isProtected) return false;
  return !identity.processID ||
         std::ranges::find(filter_.excludedProcesses, *identity.processID) == filter_.excludedProcesses.end();
}

bool X11WindowCompositor::isCreationNotice(std::uint32_t damage) { return freshDamages_.erase(damage) > 0; }

void X11WindowCompositor::notePainted(std::uint32_t damage, std::uint16_t sequence) {
  if (!unpainted_.contains(damage)) return;
  if (static_cast<std::int16_t>(sequence - repaintsFrom_) >= 0) {
    unpainted_.erase(damage);
  } else {
    // The server's own: cleared, so that the client's drawing is told of.
    xcb_damage_subtract(connection_, damage, XCB_NONE, XCB_NONE);
  }
}

std::uint32_t X11WindowCompositor::watch(xcb_window_t window) {
  const std::uint32_t damage = xcb_generate_id(connection_);
  xcb_damage_create(connection_, damage, window, XCB_DAMAGE_REPORT_LEVEL_NON_EMPTY);
  // What the window holds now is read right after this.
  xcb_damage_subtract(connection_, damage, XCB_NONE, XCB_NONE);
  damages_.emplace(window, damage);
  freshDamages_.insert(damage);
  return damage;
}

void X11WindowCompositor::watchShownWindows() {
  xcb_connection_t* c = connection_;
  XcbReply<xcb_query_tree_reply_t> tree(xcb_query_tree_reply(c, xcb_query_tree(c, root_), nullptr));
  if (!tree) return;
  const xcb_window_t* children = xcb_query_tree_children(tree.get());
  const int count = xcb_query_tree_children_length(tree.get());
  std::vector<xcb_get_window_attributes_cookie_t> cookies;
  for (int i = 0; i < count; ++i) cookies.push_back(xcb_get_window_attributes(c, children[i]));
  for (int i = 0; i < count; ++i) {
    XcbReply<xcb_get_window_attributes_reply_t> attributes(
        xcb_get_window_attributes_reply(c, cookies[i], nullptr));
    if (!attributes || attributes->_class != XCB_WINDOW_CLASS_INPUT_OUTPUT) continue;
    const std::uint32_t damage = watch(children[i]);
    // An unmapped window draws nothing until it is mapped, and the left-out ones are not drawn:
    // only the shown ones are waited for.
    if (attributes->map_state != XCB_MAP_STATE_VIEWABLE) continue;
    const Identity identity = identify(children[i], identitySearchDepth);
    identities_.emplace(children[i], identity);
    if (shows(identity)) awaited_.push_back(damage);
  }
}

void X11WindowCompositor::awaitRepaints() {
  xcb_connection_t* c = connection_;
  unpainted_.clear();
  for (const std::uint32_t damage : awaited_) {
    xcb_damage_subtract(c, damage, XCB_NONE, XCB_NONE);
    unpainted_.insert(damage);
  }
  // The server damages a window itself where it is exposed (and a new pixmap a moment after it is
  // made); what comes after two round trips is the clients' drawing.
  for (int i = 0; i < 2; ++i) {
    const xcb_get_input_focus_cookie_t cookie = xcb_get_input_focus(c);
    XcbReply<xcb_get_input_focus_reply_t> synced(xcb_get_input_focus_reply(c, cookie, nullptr));
    repaintsFrom_ = static_cast<std::uint16_t>(cookie.sequence);
  }
}

void X11WindowCompositor::clearWindowDamage() {
  for (const auto& [window, damage] : damages_) xcb_damage_subtract(connection_, damage, XCB_NONE, XCB_NONE);
}

void X11WindowCompositor::fillWith(std::uint32_t pixel, const xcb_rectangle_t& rect) {
  xcb_change_gc(connection_, gc_, XCB_GC_FOREGROUND, &pixel);
  xcb_poly_fill_rectangle(connection_, pixmap_, gc_, 1, &rect);
  const std::uint32_t black = 0;
  xcb_change_gc(connection_, gc_, XCB_GC_FOREGROUND, &black);
}

void X11WindowCompositor::learnRootColour(const std::vector<xcb_rectangle_t>& covering) {
  const auto hidden = [&](std::int32_t x, std::int32_t y) {
    return std::ranges::any_of(covering, [&](const xcb_rectangle_t& r) {
      return x >= r.x && y >= r.y && x < r.x + r.width && y < r.y + r.height;
    });
  };
  // A few places of the area and the screen's corners; the first one no window hides tells the
  // colour. Where all are hidden the colour last seen stays.
  const auto left = static_cast<std::int32_t>(area_.x), top = static_cast<std::int32_t>(area_.y);
  const auto right = static_cast<std::int32_t>(area_.x + area_.width) - 1;
  const auto bottom = static_cast<std::int32_t>(area_.y + area_.height) - 1;
  const std::pair<std::int32_t, std::int32_t> places[] = {{left, top},
                                                          {right, top},
                                                          {left, bottom},
                                                          {right, bottom},
                                                          {(left + right) / 2, (top + bottom) / 2},
                                                          {0, 0},
                                                          {screenWidth_ - 1, 0},
                                                          {0, screenHeight_ - 1},
                                                          {screenWidth_ - 1, screenHeight_ - 1}};
  for (const auto& [x, y] : places) {
    if (x < 0 || y < 0 || x >= screenWidth_ || y >= screenHeight_ || hidden(x, y)) continue;
    XcbReply<xcb_get_image_reply_t> pixel(xcb_get_image_reply(
        connection_,
        xcb_get_image(connection_, XCB_IMAGE_FORMAT_Z_PIXMAP, root_, static_cast<std::int16_t>(x),
                      static_cast<std::int16_t>(y), 1, 1, ~0u),
        nullptr));
    if (!pixel || xcb_get_image_data_length(pixel.get()) < 4) continue;
    std::memcpy(&rootColour_, xcb_get_image_data(pixel.get()), sizeof rootColour_);
    if (swapsPixels_) rootColour_ = std::byteswap(rootColour_);
    return;
  }
}

std::expected<void, GrabError> X11WindowCompositor::compose() {
  xcb_connection_t* c = connection_;
  XcbReply<xcb_query_tree_reply_t> tree(xcb_query_tree_reply(c, xcb_query_tree(c, root_), nullptr));
  if (!tree) return std::unexpected(GrabError::connectionLost());
  const xcb_window_t* children = xcb_query_tree_children(tree.get());
  const int count = xcb_query_tree_children_length(tree.get());

  // One round trip for the state of every child.
  std::vector<xcb_get_window_attributes_cookie_t> attributeCookies;
  std::vector<xcb_get_geometry_cookie_t> geometryCookies;
  for (int i = 0; i < count; ++i) {
    attributeCookies.push_back(xcb_get_window_attributes(c, children[i]));
    geometryCookies.push_back(xcb_get_geometry(c, children[i]));
  }
  struct Shown {
    xcb_window_t window;
    std::int16_t x, y;
    std::uint16_t width, height;
    // XRender's format of the window's visual when its depth is not the root's.
    std::uint32_t format;
  };
  std::vector<Shown> shown;
  // Every window the root shows, drawn here or not: where they lie the root's own picture is hidden.
  std::vector<xcb_rectangle_t> covering;
  // The windows left out of the picture (our own panels): the desktop shows in their place.
  std::vector<xcb_rectangle_t> leftOut;
  std::unordered_set<xcb_window_t> present;
  for (int i = 0; i < count; ++i) {
    XcbReply<xcb_get_window_attributes_reply_t> attributes(
        xcb_get_window_attributes_reply(c, attributeCookies[i], nullptr));
    XcbReply<xcb_get_geometry_reply_t> geometry(xcb_get_geometry_reply(c, geometryCookies[i], nullptr));
    // A window that went away meanwhile is simply not drawn.
    if (!attributes || !geometry) continue;
    present.insert(children[i]);
    if (attributes->map_state != XCB_MAP_STATE_VIEWABLE ||
        attributes->_class != XCB_WINDOW_CLASS_INPUT_OUTPUT)
      continue;
    const auto outer = static_cast<std::uint16_t>(2 * geometry->border_width);
    covering.push_back({geometry->x, geometry->y, static_cast<std::uint16_t>(geometry->width + outer),
                        static_cast<std::uint16_t>(geometry->height + outer)});
    // Copying between depths is not possible: windows of another depth (ARGB) go through XRender,
    // and are left out only where the server lacks it.
    std::uint32_t format = 0;
    if (geometry->depth != depth_) {
      format = picture_ ? formatOf(attributes->visual) : 0;
      if (format == 0) continue;
    }
    auto known = identities_.find(children[i]);
    if (known == identities_.end())
      known = identities_.emplace(children[i], identify(children[i], identitySearchDepth)).first;
    if (!shows(known->second)) {
      // Our panels cover the screen and draw only in their shapes (the countdown's circle): what
      // hides the desktop is the shape.
      const xcb_rectangle_t frame = covering.back();
      covering.pop_back();
      for (const xcb_rectangle_t& part : boundingShape(c, children[i], frame)) {
        covering.push_back(part);
        leftOut.push_back(part);
      }
      continue;
    }
    const auto border = static_cast<std::uint16_t>(2 * geometry->border_width);
    shown.push_back({children[i], geometry->x, geometry->y,
                     static_cast<std::uint16_t>(geometry->width + border),
                     static_cast<std::uint16_t>(geometry->height + border), format});
  }
  std::erase_if(identities_, [&](const auto& entry) { return !present.contains(entry.first); });
  // A window's damage goes with it; new windows get theirs.
  std::erase_if(damages_, [&](const auto& entry) {
    if (present.contains(entry.first)) return false;
    freshDamages_.erase(entry.second);
    unpainted_.erase(entry.second);
    std::erase(awaited_, entry.second);
    return true;
  });
  for (const xcb_window_t window : present) {
    if (!damages_.contains(window)) watch(window);
  }

  const auto width = static_cast<std::uint16_t>(area_.width);
  const auto height = static_cast<std::uint16_t>(area_.height);
  const std::int16_t originX = clampedCoordinate(area_.x);
  const std::int16_t originY = clampedCoordinate(area_.y);
  const xcb_rectangle_t whole{0, 0, width, height};
  // A window drawn over the whole area (a full-screen one, or one maximised over a region) hides
  // what lies below it: the server copies neither the desktop nor the windows under it.
  const auto coversArea = [&](const Shown& window) {
    return window.x <= originX && window.y <= originY && window.x + window.width >= originX + width &&
           window.y + window.height >= originY + height;
  };
  std::size_t firstDrawn = 0;
  bool covered = false;
  for (std::size_t i = shown.size(); i-- > 0 && !covered;) {
    covered = coversArea(shown[i]);
    if (covered) firstDrawn = i;
  }
  // The desktop: the picture that wallpaper setters leave on the root when there is one, else what
  // the root itself shows (its background, or whatever was drawn on it) where no window hides it,
  // over its background colour. Only the own windows being left out, it shows through them; an
  // application's windows show over black.
  std::optional<xcb_pixmap_t> wallpaper;
  if (!filter_.onlyApplication && !covered) {
    XcbReply<xcb_get_property_reply_t> picture(xcb_get_property_reply(
        c, xcb_get_property(c, 0, root_, rootPicture_, XCB_ATOM_PIXMAP, 0, 1), nullptr));
    if (picture && picture->format == 32 && xcb_get_property_value_length(picture.get()) >= 4)
      wallpaper = *static_cast<const xcb_pixmap_t*>(xcb_get_property_value(picture.get()));
  }
  if (covered) {
    // Nothing of the desktop shows.
  } else if (filter_.onlyApplication || wallpaper) {
    xcb_poly_fill_rectangle(c, pixmap_, gc_, 1, &whole);
    if (wallpaper) xcb_copy_area(c, *wallpaper, pixmap_, gc_, originX, originY, 0, 0, width, height);
  } else {
    learnRootColour(covering);
    fillWith(rootColour_, whole);
    // The root's children clip the copy (the GC's subwindow mode): the root's own picture alone.
    xcb_copy_area(c, root_, pixmap_, gc_, originX, originY, 0, 0, width, height);
    // Under a window just mapped the root's picture can still be black; where a left-out window
    // lies the desktop is its colour.
    for (const xcb_rectangle_t& window : leftOut) {
      const xcb_rectangle_t place{static_cast<std::int16_t>(window.x - originX),
                                  static_cast<std::int16_t>(window.y - originY), window.width, window.height};
      fillWith(rootColour_, place);
    }
  }
  for (std::size_t i = firstDrawn; i < shown.size(); ++i) {
    const Shown& window = shown[i];
    const xcb_pixmap_t contents = xcb_generate_id(c);
    xcb_composite_name_window_pixmap(c, window.window, contents);
    const auto x = static_cast<std::int16_t>(window.x - originX);
    const auto y = static_cast<std::int16_t>(window.y - originY);
    if (window.format == 0) {
      xcb_copy_area(c, contents, pixmap_, gc_, 0, 0, x, y, window.width, window.height);
    } else {
      // Its colours as the screen would show them without a compositing manager, alpha dropped.
      const xcb_render_picture_t source = xcb_generate_id(c);
      xcb_render_create_picture(c, source, contents, window.format, 0, nullptr);
      xcb_render_composite(c, XCB_RENDER_PICT_OP_SRC, source, XCB_NONE, picture_, 0, 0, 0, 0, x, y,
                           window.width, window.height);
      xcb_render_free_picture(c, source);
    }
    xcb_free_pixmap(c, contents);
  }
  if (xcb_connection_has_error(c) != 0) return std::unexpected(GrabError::connectionLost());
  return {};
}

}  // namespace vx
