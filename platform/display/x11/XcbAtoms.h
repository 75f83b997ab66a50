#pragma once
// The atoms of the window manager's properties (EWMH) that the backend reads.

#include <xcb/xcb.h>

namespace vx {

struct XcbAtoms {
  xcb_atom_t clientListStacking = XCB_ATOM_NONE;
  xcb_atom_t clientList = XCB_ATOM_NONE;
  xcb_atom_t activeWindow = XCB_ATOM_NONE;
  xcb_atom_t wmName = XCB_ATOM_NONE;
  xcb_atom_t utf8String = XCB_ATOM_NONE;
  xcb_atom_t wmPid = XCB_ATOM_NONE;
  xcb_atom_t wmState = XCB_ATOM_NONE;
  xcb_atom_t wmStateHidden = XCB_ATOM_NONE;
  xcb_atom_t wmWindowType = XCB_ATOM_NONE;
  xcb_atom_t typeNormal = XCB_ATOM_NONE;
  xcb_atom_t typeDialog = XCB_ATOM_NONE;
  xcb_atom_t typeUtility = XCB_ATOM_NONE;
  xcb_atom_t typeDock = XCB_ATOM_NONE;
  xcb_atom_t typeDesktop = XCB_ATOM_NONE;
  xcb_atom_t protectedMark = XCB_ATOM_NONE;
  xcb_atom_t windowOpacity = XCB_ATOM_NONE;

  // One round trip for all of them.
  static XcbAtoms intern(xcb_connection_t* connection);
};

}  // namespace vx
