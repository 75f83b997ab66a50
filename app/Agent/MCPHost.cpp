#include "app/Agent/MCPHost.h"

namespace vx {

MCPHost& MCPHost::shared() {
  static MCPHost host;
  return host;
}

void MCPHost::start() {
  // The agent socket is not served yet.
}

}  // namespace vx
