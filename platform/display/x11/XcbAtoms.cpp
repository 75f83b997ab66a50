#include "platform/display/x11/XcbAtoms.h"

#include <array>
#include <cstring>
#include <utility>

#include "platform/display/x11/XcbConnection.h"

namespace vx {

XcbAtoms XcbAtoms::intern(xcb_connection_t* connection) {
  XcbAtoms atoms;
  const std::array<std::pair<const char*, xcb_atom_t*>, 16> wanted = {{
      {"_NET_CLIENT_LIST_STACKING", &atoms.clientListStacking},
      {"_NET_CLIENT_LIST", &atoms.clientList},
      {"_NET_ACTIVE_WINDOW", &atoms.activeWindow},
      {"_NET_WM_NAME", &atoms.wmName},
      {"UTF8_STRING", &atoms.utf8String},
      {"_NET_WM_PID", &atoms.wmPid},
      {"_NET_WM_STATE", &atoms.wmState},
      {"_NET_WM_STATE_HIDDEN", &atoms.wmStateHidden},
      {"_NET_WM_WINDOW_TYPE", &atoms.wmWindowType},
      {"_NET_WM_WINDOW_TYPE_NORMAL", &atoms.typeNormal},
      {"_NET_WM_WINDOW_TYPE_DIALOG", &atoms.typeDialog},
      {"_NET_WM_WINDOW_TYPE_UTILITY", &atoms.typeUtility},
      {"_NET_WM_WINDOW_TYPE_DOCK", &atoms.typeDock},
      {"_NET_WM_WINDOW_TYPE_DESKTOP", &atoms.typeDesktop},
      {"_VEXMARA_PROTECTED", &atoms.protectedMark},
      {"_NET_WM_WINDOW_OPACITY", &atoms.windowOpacity},
  }};
  std::array<xcb_intern_atom_cookie_t, wanted.size()> cookies{};
  for (std::size_t i = 0; i < wanted.size(); ++i) {
    const char* name = wanted[i].first;
    cookies[i] = xcb_intern_atom(connection, 0, static_cast<std::uint16_t>(std::strlen(name)), name);
  }
  for (std::size_t i = 0; i < wanted.size(); ++i) {
    XcbReply<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(connection, cookies[i], nullptr));
    if (reply) *wanted[i].second = reply->atom;
  }
  return atoms;
}

}  // namespace vx
