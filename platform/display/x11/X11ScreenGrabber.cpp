#include "platform/display/x11/X11ScreenGrabber.h"

#include <xcb/composite.h>
#include <xcb/damage.h>
#include <xcb/xfixes.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <utility>
#include <vector>

#include "platform/dispatch/Clock.h"
#include "platform/display/x11/FrameScaler.h"
#include "platform/display/x11/X11WindowCompositor.h"
#include "platform/display/x11/XcbConnection.h"
#include "platform/display/x11/XcbSharedImage.h"

namespace vx {
namespace {

// The X protocol's largest drawable side.
constexpr double maxSide = 32767;
// How long the first picture of windows waits for a window that does not repaint when asked.
constexpr std::chrono::nanoseconds repaintPatience = std::chrono::milliseconds(200);

GrabError grabError(const DesktopError& error) {
  return error.kind() == DesktopError::Kind::connectionFailed ? GrabError::connectionFailed(error.detail())
                                                              : GrabError::connectionLost();
}

struct ScreenFormat {
  std::uint8_t depth = 24;
  xcb_visualid_t visual = 0;
  std::uint16_t width = 0;
  std::uint16_t height = 0;
};

std::expected<ScreenFormat, GrabError> screenFormat(const XcbConnection& connection) {
  const xcb_setup_t* setup = xcb_get_setup(connection.get());
  ScreenFormat format;
  for (auto screens = xcb_setup_roots_iterator(setup); screens.rem > 0; xcb_screen_next(&screens)) {
    if (screens.data->root != connection.root()) continue;
    format = {screens.data->root_depth, screens.data->root_visual, screens.data->width_in_pixels,
              screens.data->height_in_pixels};
  }
  // Pictures are read as 32 bits a pixel; other layouts (16-bit colour) are not supported.
  for (auto formats = xcb_setup_pixmap_formats_iterator(setup); formats.rem > 0; xcb_format_next(&formats)) {
    if (formats.data->depth == format.depth && formats.data->bits_per_pixel == 32) return format;
  }
  return std::unexpected(GrabError::extensionMissing("32-bit TrueColor"));
}

// The pointer as the last grab saw it, drawn over the pictures when asked.
struct PointerImage {
  std::int16_t x = 0, y = 0;
  std::uint16_t xhot = 0, yhot = 0;
  std::uint32_t serial = 0;
  std::uint16_t width = 0, height = 0;
  std::vector<std::uint32_t> argb;

  bool samePlaceAndShape(const PointerImage& other) const {
    return x == other.x && y == other.y && serial == other.serial;
  }
};

class X11FrameGrabber final : public FrameGrabber {
 public:
  X11FrameGrabber(XcbConnection connection, GrabSettings settings, const Clock& clock, ScreenFormat format)
      : connection_(std::move(connection)),
        settings_(std::move(settings)),
        clock_(clock),
        format_(format),
        image_(connection_.get()),
        scaler_(settings_.width, settings_.height) {}

  ~X11FrameGrabber() override {
    xcb_connection_t* c = connection_.get();
    if (damage_) xcb_damage_destroy(c, damage_);
    if (const auto* window = std::get_if<GrabTarget::Window>(&settings_.target.value)) {
      xcb_composite_unredirect_window(c, window->windowID, XCB_COMPOSITE_REDIRECT_AUTOMATIC);
    }
    compositor_.reset();
    xcb_flush(c);
  }

  std::expected<void, GrabError> start() {
    xcb_connection_t* c = connection_.get();
    XcbReply<xcb_damage_query_version_reply_t> damage(
        xcb_damage_query_version_reply(c, xcb_damage_query_version(c, 1, 1), nullptr));
    if (!damage) return std::unexpected(GrabError::extensionMissing("DAMAGE"));
    damageEvent_ = xcb_get_extension_data(c, &xcb_damage_id)->first_event + XCB_DAMAGE_NOTIFY;
    if (settings_.showsCursor) {
      XcbReply<xcb_xfixes_query_version_reply_t> fixes(
          xcb_xfixes_query_version_reply(c, xcb_xfixes_query_version(c, 4, 0), nullptr));
      if (!fixes) return std::unexpected(GrabError::extensionMissing("XFIXES"));
    }

    xcb_drawable_t watched = connection_.root();
    if (const auto* window = std::get_if<GrabTarget::Window>(&settings_.target.value)) {
      if (!hasWindowPixmaps(c)) return std::unexpected(GrabError::extensionMissing("Composite 0.2"));
      XcbReply<xcb_get_window_attributes_reply_t> attributes(
          xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, window->windowID), nullptr));
      if (!attributes || attributes->_class != XCB_WINDOW_CLASS_INPUT_OUTPUT)
        return std::unexpected(GrabError::targetGone());
      const std::uint32_t events = attributes->your_event_mask | XCB_EVENT_MASK_STRUCTURE_NOTIFY;
      xcb_change_window_attributes(c, window->windowID, XCB_CW_EVENT_MASK, &events);
      xcb_composite_redirect_window(c, window->windowID, XCB_COMPOSITE_REDIRECT_AUTOMATIC);
      watched = window->windowID;
    } else {
      const auto& area = std::get<GrabTarget::Area>(settings_.target.value);
      if (!(area.rect.width >= 1 && area.rect.height >= 1 && area.rect.width <= maxSide &&
            area.rect.height <= maxSide && std::abs(area.rect.x) <= maxSide &&
            std::abs(area.rect.y) <= maxSide))
        return std::unexpected(GrabError::targetGone());
      if (!area.windows.isEmpty()) {
        auto compositor = X11WindowCompositor::make(c, connection_.root(), format_.depth, format_.visual,
                                                    area.rect.integral(), area.windows);
        if (!compositor) return std::unexpected(compositor.error());
        compositor_.emplace(std::move(*compositor));
        repaintsDue_ = clock_.now() + repaintPatience;
      }
    }
    if (compositor_) {
      // Drawing reaches the root's damage only after the server has composited it, a grab late;
      // the compositor watches each window's own damage instead, and the root's children come and
      // go, move and restack as these events say.
      const std::uint32_t events = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_PROPERTY_CHANGE;
      // Waited for, so that what happens once open returns is seen.
      XcbReply<xcb_generic_error_t> selected(xcb_request_check(
          c, xcb_change_window_attributes_checked(c, connection_.root(), XCB_CW_EVENT_MASK, &events)));
      if (selected) return std::unexpected(GrabError::connectionLost());
      return {};
    }
    damage_ = xcb_generate_id(c);
    XcbReply<xcb_generic_error_t> error(xcb_request_check(
        c, xcb_damage_create_checked(c, damage_, watched, XCB_DAMAGE_REPORT_LEVEL_NON_EMPTY)));
    if (error) {
      damage_ = 0;
      return std::unexpected(GrabError::targetGone());
    }
    return {};
  }

  bool refreshes() const override { return true; }
  void refresh() override { first_ = true; }

  std::expected<ScreenFrame, GrabError> grab() override {
    xcb_connection_t* c = connection_.get();
    if (auto drained = drainEvents(); !drained) return std::unexpected(drained.error());
    if (settings_.showsCursor && readPointer()) changed_ = true;
    const auto now = clock_.now();
    if (!changed_ && !first_) return ScreenFrame{.status = FrameStatus::idle, .hostTime = now};
    // The first picture waits for the windows' repaints, or for a little while when one never comes.
    if (compositor_ && !settled_) {
      if (compositor_->awaitsRepaints() && now < repaintsDue_)
        return ScreenFrame{.status = FrameStatus::idle, .hostTime = now};
      settled_ = true;
    }

    // Cleared before the read, so that what changes while it runs shows in the next grab.
    if (damage_) xcb_damage_subtract(c, damage_, XCB_NONE, XCB_NONE);
    if (compositor_) compositor_->clearWindowDamage();
    changed_ = false;
    auto frame =
        std::holds_alternative<GrabTarget::Window>(settings_.target.value) ? grabWindow() : grabArea();
    if (!frame) {
      // A failed read is tried again at the next grab.
      changed_ = true;
      return frame;
    }
    first_ = first_ && frame->status != FrameStatus::complete;
    frame->hostTime = now;
    return frame;
  }

 private:
  std::expected<void, GrabError> drainEvents() {
    xcb_connection_t* c = connection_.get();
    const auto* window = std::get_if<GrabTarget::Window>(&settings_.target.value);
    // One round trip first: the server sends us the notices of every change it has made before
    // answering, so a change drawn just before this grab is never taken for an idle frame.
    XcbReply<xcb_get_input_focus_reply_t> synced(
        xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
    bool exposing = false;
    while (XcbReply<xcb_generic_event_t> event{xcb_poll_for_event(c)}) {
      const std::uint8_t type = event->response_type & 0x7f;
      if (type == damageEvent_) {
        const auto* notice = reinterpret_cast<const xcb_damage_notify_event_t*>(event.get());
        if (!compositor_ || !compositor_->isCreationNotice(notice->damage)) {
          changed_ = true;
          if (compositor_) compositor_->notePainted(notice->damage, notice->sequence);
        }
      } else if (window && type == XCB_DESTROY_NOTIFY &&
                 reinterpret_cast<xcb_destroy_notify_event_t*>(event.get())->window == window->windowID) {
        return std::unexpected(GrabError::targetGone());
      } else if (window &&
                 (type == XCB_CONFIGURE_NOTIFY || type == XCB_MAP_NOTIFY || type == XCB_UNMAP_NOTIFY)) {
        changed_ = true;
      } else if (compositor_ &&
                 (type == XCB_CREATE_NOTIFY || type == XCB_DESTROY_NOTIFY || type == XCB_MAP_NOTIFY ||
                  type == XCB_UNMAP_NOTIFY || type == XCB_CONFIGURE_NOTIFY || type == XCB_REPARENT_NOTIFY ||
                  type == XCB_CIRCULATE_NOTIFY || type == XCB_PROPERTY_NOTIFY)) {
        changed_ = true;
        exposing = exposing || type == XCB_UNMAP_NOTIFY || type == XCB_CONFIGURE_NOTIFY;
      }
    }
    if (exposing && !settled_ && clock_.now() < repaintsDue_) compositor_->awaitRepaints();
    if (connection_.hasFailed()) return std::unexpected(GrabError::connectionLost());
    return {};
  }

  // Whether the pointer moved or changed shape since the last look.
  bool readPointer() {
    xcb_connection_t* c = connection_.get();
    XcbReply<xcb_xfixes_get_cursor_image_reply_t> reply(
        xcb_xfixes_get_cursor_image_reply(c, xcb_xfixes_get_cursor_image(c), nullptr));
    if (!reply) return false;
    PointerImage seen{reply->x,     reply->y,      reply->xhot, reply->yhot, reply->cursor_serial,
                      reply->width, reply->height, {}};
    const bool moved = !pointer_.samePlaceAndShape(seen);
    if (seen.serial != pointer_.serial || pointer_.argb.empty()) {
      const std::uint32_t* pixels = xcb_xfixes_get_cursor_image_cursor_image(reply.get());
      seen.argb.assign(pixels, pixels + xcb_xfixes_get_cursor_image_cursor_image_length(reply.get()));
    } else {
      seen.argb = std::move(pointer_.argb);
    }
    pointer_ = std::move(seen);
    return moved;
  }

  std::expected<ScreenFrame, GrabError> grabArea() {
    const RectF rect = std::get<GrabTarget::Area>(settings_.target.value).rect.integral();
    const auto width = static_cast<int>(rect.width);
    const auto height = static_cast<int>(rect.height);
    if (compositor_) {
      if (auto composed = compositor_->compose(); !composed) return std::unexpected(composed.error());
      return picture(compositor_->pixmap(), 0, 0, width, height, rect);
    }
    // The part of the area on the screen; the rest stays black.
    const RectF screen{0, 0, static_cast<double>(format_.width), static_cast<double>(format_.height)};
    const RectF visible = rect.intersection(screen);
    if (visible == rect)
      return picture(connection_.root(), static_cast<int>(rect.x), static_cast<int>(rect.y), width, height,
                     rect);
    if (visible.isNull() || visible.width < 1 || visible.height < 1) return blackFrame(width, height);
    auto pixels = image_.read(connection_.root(), static_cast<std::int16_t>(visible.x),
                              static_cast<std::int16_t>(visible.y), static_cast<std::uint16_t>(visible.width),
                              static_cast<std::uint16_t>(visible.height));
    if (!pixels) return std::unexpected(grabError(pixels.error()));
    scratch_.assign(static_cast<std::size_t>(width) * height * 4, 0);
    const auto offsetX = static_cast<std::size_t>(visible.x - rect.x);
    const auto offsetY = static_cast<std::size_t>(visible.y - rect.y);
    const auto rowBytes = static_cast<std::size_t>(visible.width) * 4;
    for (std::size_t row = 0; row < static_cast<std::size_t>(visible.height); ++row) {
      std::memcpy(scratch_.data() + ((offsetY + row) * width + offsetX) * 4, pixels->data() + row * rowBytes,
                  rowBytes);
    }
    return finishScratch(width, height, rect);
  }

  std::expected<ScreenFrame, GrabError> grabWindow() {
    xcb_connection_t* c = connection_.get();
    const xcb_window_t window = std::get<GrabTarget::Window>(settings_.target.value).windowID;
    auto attributesCookie = xcb_get_window_attributes(c, window);
    auto geometryCookie = xcb_get_geometry(c, window);
    XcbReply<xcb_get_window_attributes_reply_t> attributes(
        xcb_get_window_attributes_reply(c, attributesCookie, nullptr));
    XcbReply<xcb_get_geometry_reply_t> geometry(xcb_get_geometry_reply(c, geometryCookie, nullptr));
    if (connection_.hasFailed()) return std::unexpected(GrabError::connectionLost());
    if (!attributes || !geometry) return std::unexpected(GrabError::targetGone());
    if (attributes->map_state != XCB_MAP_STATE_VIEWABLE || geometry->width == 0 || geometry->height == 0) {
      // Shown again once it is mapped: its map brings an event that marks a change.
      return ScreenFrame{.status = FrameStatus::blank};
    }
    const int border = geometry->border_width;
    const xcb_pixmap_t contents = xcb_generate_id(c);
    XcbReply<xcb_generic_error_t> named(
        xcb_request_check(c, xcb_composite_name_window_pixmap_checked(c, window, contents)));
    if (named) return ScreenFrame{.status = FrameStatus::suspended};
    // The pixmap holds the border too; the picture is the inside.
    const RectF place{static_cast<double>(geometry->x + border), static_cast<double>(geometry->y + border),
                      static_cast<double>(geometry->width), static_cast<double>(geometry->height)};
    auto frame = picture(contents, border, border, geometry->width, geometry->height, place);
    xcb_free_pixmap(c, contents);
    if (!frame && frame.error().kind() == GrabError::Kind::targetGone) {
      // The window was resized or unmapped between the two requests.
      return ScreenFrame{.status = FrameStatus::suspended};
    }
    return frame;
  }

  // Reads the rectangle of `drawable` that shows `place` (root coordinates) into a frame.
  std::expected<ScreenFrame, GrabError> picture(xcb_drawable_t drawable, int x, int y, int width, int height,
                                                RectF place) {
    auto pixels = image_.read(drawable, static_cast<std::int16_t>(x), static_cast<std::int16_t>(y),
                              static_cast<std::uint16_t>(width), static_cast<std::uint16_t>(height));
    // The drawable changed size under the read; the next grab tries again.
    if (!pixels && pixels.error() == ImageReadFailure::notReadable)
      return ScreenFrame{.status = FrameStatus::suspended};
    if (!pixels) return std::unexpected(grabError(pixels.error()));
    return finish(*pixels, width, height, place);
  }

  std::expected<ScreenFrame, GrabError> finish(std::span<const std::uint8_t> pixels, int width, int height,
                                               RectF place) {
    const bool scaled = width != settings_.width || height != settings_.height;
    if (settings_.showsCursor && scaled) {
      // The pointer goes in at the picture's own size, before scaling.
      scratch_.assign(pixels.begin(), pixels.end());
      return finishScratch(width, height, place);
    }
    auto image = scaler_.frame(pixels, width, height, width * 4);
    if (!image) return std::unexpected(GrabError::outOfMemory(std::strerror(ENOMEM)));
    // Unscaled, the frame is the picture: the pointer is drawn straight onto it, saving a copy.
    if (settings_.showsCursor) drawPointer(image->bytes, width, height, image->bytesPerRow, place);
    return ScreenFrame{.status = FrameStatus::complete, .image = std::move(image)};
  }

  // `scratch_` holds the width × height picture.
  std::expected<ScreenFrame, GrabError> finishScratch(int width, int height, RectF place) {
    if (settings_.showsCursor) drawPointer(scratch_, width, height, width * 4, place);
    auto image = scaler_.frame(scratch_, width, height, width * 4);
    if (!image) return std::unexpected(GrabError::outOfMemory(std::strerror(ENOMEM)));
    return ScreenFrame{.status = FrameStatus::complete, .image = std::move(image)};
  }

  std::expected<ScreenFrame, GrabError> blackFrame(int width, int height) {
    scratch_.assign(static_cast<std::size_t>(width) * height * 4, 0);
    return finishScratch(width, height, std::get<GrabTarget::Area>(settings_.target.value).rect.integral());
  }

  // The pointer image is premultiplied ARGB; drawn with "over" onto the BGRX picture.
  void drawPointer(std::span<std::uint8_t> pixels, int width, int height, int bytesPerRow,
                   RectF place) const {
    const int left = pointer_.x - pointer_.xhot - static_cast<int>(place.x);
    const int top = pointer_.y - pointer_.yhot - static_cast<int>(place.y);
    if (pointer_.argb.size() < std::size_t{pointer_.width} * pointer_.height) return;
    for (int row = 0; row < pointer_.height; ++row) {
      const int y = top + row;
      if (y < 0 || y >= height) continue;
      for (int column = 0; column < pointer_.width; ++column) {
        const int x = left + column;
        if (x < 0 || x >= width) continue;
        const std::uint32_t argb = pointer_.argb[static_cast<std::size_t>(row) * pointer_.width + column];
        const std::uint32_t alpha = argb >> 24;
        if (alpha == 0) continue;
        std::uint8_t* to =
            pixels.data() + static_cast<std::size_t>(y) * bytesPerRow + static_cast<std::size_t>(x) * 4;
        const std::uint32_t keep = 255 - alpha;
        to[0] = static_cast<std::uint8_t>((argb & 0xff) + to[0] * keep / 255);
        to[1] = static_cast<std::uint8_t>(((argb >> 8) & 0xff) + to[1] * keep / 255);
        to[2] = static_cast<std::uint8_t>(((argb >> 16) & 0xff) + to[2] * keep / 255);
      }
    }
  }

  XcbConnection connection_;
  const GrabSettings settings_;
  const Clock& clock_;
  const ScreenFormat format_;
  XcbSharedImage image_;
  FrameScaler scaler_;
  std::optional<X11WindowCompositor> compositor_;
  // Until when the first picture waits for the windows to repaint.
  std::chrono::nanoseconds repaintsDue_{};
  // Whether that wait is over.
  bool settled_ = false;
  xcb_damage_damage_t damage_ = 0;
  std::uint8_t damageEvent_ = 0;
  bool first_ = true;
  bool changed_ = false;
  PointerImage pointer_;
  // A picture put together or drawn on before scaling; kept, so that no grab allocates one.
  std::vector<std::uint8_t> scratch_;
};

class X11ScreenGrabber final : public ScreenGrabber {
 public:
  X11ScreenGrabber(std::optional<std::string> displayName, const Clock& clock)
      : displayName_(std::move(displayName)), clock_(clock) {}

  std::expected<std::unique_ptr<FrameGrabber>, GrabError> open(const GrabSettings& settings) override {
    if (settings.width <= 0 || settings.height <= 0) return std::unexpected(GrabError::targetGone());
    // The X server has no dialog of its own to choose a window with.
    if (std::holds_alternative<GrabTarget::ChosenWindow>(settings.target.value))
      return std::unexpected(GrabError::targetGone());
    auto connection = XcbConnection::open(displayName_);
    if (!connection) return std::unexpected(grabError(connection.error()));
    const auto format = screenFormat(*connection);
    if (!format) return std::unexpected(format.error());
    auto grabber = std::make_unique<X11FrameGrabber>(std::move(*connection), settings, clock_, *format);
    if (auto started = grabber->start(); !started) return std::unexpected(started.error());
    return grabber;
  }

 private:
  std::optional<std::string> displayName_;
  const Clock& clock_;
};

}  // namespace

std::unique_ptr<ScreenGrabber> makeX11ScreenGrabber(std::optional<std::string> displayName) {
  return makeX11ScreenGrabber(std::move(displayName), hostClock());
}

std::unique_ptr<ScreenGrabber> makeX11ScreenGrabber(std::optional<std::string> displayName,
                                                    const Clock& clock) {
  return std::make_unique<X11ScreenGrabber>(std::move(displayName), clock);
}

}  // namespace vx
