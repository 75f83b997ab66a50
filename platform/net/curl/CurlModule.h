#pragma once
// What the network module (vexmara-net.so, with libcurl and the TLS, LDAP and SSH libraries it
// brings) gives the program.

#include <memory>
#include <string_view>

#include "platform/net/HTTPSession.h"

namespace vx {

struct CurlModule {
  static constexpr std::string_view kName = "vexmara-net";
  static constexpr const char* kEntry = "vexmaraNetModule";

  std::unique_ptr<HTTPSession> (*makeSession)();
};

}  // namespace vx
