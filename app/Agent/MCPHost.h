#pragma once
// The app side of the agent bridge: the socket the agents' requests come in on.

namespace vx {

class MCPHost {
 public:
  // The one host.
  static MCPHost& shared();

  // Opens the agent socket and starts serving; a failure is logged and otherwise ignored.
  void start();

 private:
  MCPHost() = default;
};

}  // namespace vx
