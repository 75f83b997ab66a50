// The libcurl session against servers on the loopback interface.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <string>
#include <thread>

#include "platform/net/HTTPSession.h"
#include "support/LoopbackHTTPServer.h"

namespace vx {
namespace {

// Answers one request with a body of `bytes` that no length announces: it ends where the
// connection does.
class UnannouncedBodyServer {
 public:
  explicit UnannouncedBodyServer(std::size_t bytes) {
    listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address);
    ::listen(listener_, 1);
    socklen_t length = sizeof address;
    ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length);
    port_ = ntohs(address.sin_port);
    worker_ = std::thread([this, bytes] {
      const int client = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
      if (client < 0) return;
      char request[4096];
      (void)::recv(client, request, sizeof request, 0);
      const std::string response = "HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n" + std::string(bytes, 'x');
      for (std::size_t sent = 0; sent < response.size();) {
        const ssize_t n = ::send(client, response.data() + sent, response.size() - sent, MSG_NOSIGNAL);
        if (n <= 0) break;
        sent += static_cast<std::size_t>(n);
      }
      ::close(client);
    });
  }
  ~UnannouncedBodyServer() {
    worker_.join();
    ::close(listener_);
  }
  std::string url() const { return "http://127.0.0.1:" + std::to_string(port_) + "/"; }

 private:
  int listener_ = -1;
  int port_ = 0;
  std::thread worker_;
};

TEST(CurlSession, ABodyBeyondTheBoundFailsWhetherAnnouncedOrNot) {
  const std::unique_ptr<HTTPSession> session = makeCurlSession();
  testing::LoopbackHTTPServer announced;
  announced.script({{200, std::string(3 << 20, 'x'), "audio/mpeg"}});
  HTTPRequest request;
  request.url = announced.url("/big");
  request.mostResponseBytes = 1 << 20;
  auto response = session->perform(request);
  ASSERT_FALSE(response);
  EXPECT_EQ(response.error(),
            NetError(NetError::Kind::transportFailed, "the answer was larger than 1024 KB"));
  // Within the bound the whole body comes.
  request.mostResponseBytes = 4 << 20;
  response = session->perform(request);
  ASSERT_TRUE(response) << response.error().message();
  EXPECT_EQ(response->body.size(), std::size_t{3} << 20);

  UnannouncedBodyServer unannounced(3 << 20);
  request.url = unannounced.url();
  request.mostResponseBytes = 1 << 20;
  response = session->perform(request);
  ASSERT_FALSE(response);
  EXPECT_EQ(response.error(),
            NetError(NetError::Kind::transportFailed, "the answer was larger than 1024 KB"));
}

}  // namespace
}  // namespace vx
