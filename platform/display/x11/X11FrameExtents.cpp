#include "platform/display/x11/X11FrameExtents.h"

#include <xcb/xcb.h>

#include <cstdlib>
#include <memory>

namespace vx {
namespace {

struct FreeReply {
  void operator()(void* reply) const { std::free(reply); }
};

}  // namespace

std::optional<FrameExtents> readFrameExtents(void* connection, std::uint32_t window) {
  auto* c = static_cast<xcb_connection_t*>(connection);
  if (!c || window == 0 || xcb_connection_has_error(c)) return std::nullopt;
  static constexpr char kName[] = "_NET_FRAME_EXTENTS";
  const std::unique_ptr<xcb_intern_atom_reply_t, FreeReply> atom(
      xcb_intern_atom_reply(c, xcb_intern_atom(c, 1, sizeof kName - 1, kName), nullptr));
  if (!atom || atom->atom == XCB_ATOM_NONE) return std::nullopt;
  const std::unique_ptr<xcb_get_property_reply_t, FreeReply> reply(xcb_get_property_reply(
      c, xcb_get_property(c, 0, window, atom->atom, XCB_ATOM_CARDINAL, 0, 4), nullptr));
  if (!reply || reply->format != 32 || xcb_get_property_value_length(reply.get()) != 16) return std::nullopt;
  // left, right, top, bottom
  const auto* values = static_cast<const std::uint32_t*>(xcb_get_property_value(reply.get()));
  return FrameExtents{int(values[0]), int(values[1]), int(values[2]), int(values[3])};
}

}  // namespace vx
