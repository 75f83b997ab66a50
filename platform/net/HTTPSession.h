#pragma once
// One HTTP exchange at a time with an outside service: the request as data, the status and body
// that came back, or the reason no answer came.
//
// Sessions never follow redirects (a header meant for one host must not travel to another), never
// write requests or their headers to any log, and take only https:// URLs, or http:// on the
// loopback interface for tests (URLPolicy).

#include <chrono>
#include <cstddef>
#include <expected>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>
#include <utility>
#include <vector>

namespace vx {

struct HTTPRequest {
  std::string method = "GET";
  std::string url;
  // In order; names as they are sent.
  std::vector<std::pair<std::string, std::string>> headers;
  // Absent: no body.
  std::optional<std::string> body;
  std::chrono::milliseconds timeout{std::chrono::seconds(60)};
  // The largest response body taken; a longer one fails the request (transportFailed) as soon as
  // it is announced or has come this far, so that a service cannot fill memory.
  std::size_t mostResponseBytes = std::size_t{64} << 20;
};

struct HTTPResponse {
  int status = 0;
  std::string body;
  std::string contentType;
};

class NetError {
 public:
  enum class Kind {
    // The URL is not https:// (nor loopback http://) or cannot be parsed.
    urlRefused,
    // No connection, a time-out, a broken transfer; the detail is the transport's own text.
    transportFailed,
    // The caller's stop token asked for the end.
    cancelled,
  };

  NetError(Kind kind, std::string detail) : kind_(kind), detail_(std::move(detail)) {}

  Kind kind() const { return kind_; }
  // A short sentence on what failed, fit to follow "Could not reach …: ". Never holds a header.
  const std::string& message() const { return detail_; }

  bool operator==(const NetError&) const = default;

 private:
  Kind kind_;
  std::string detail_;
};

class HTTPSession {
 public:
  virtual ~HTTPSession() = default;
  // Sends `request` and waits for the whole answer. Any status is an answer; only a missing one is
  // an error. Blocks the calling thread; `stop` cancels the transfer.
  virtual std::expected<HTTPResponse, NetError> perform(const HTTPRequest& request,
                                                        std::stop_token stop = {}) = 0;
};

// libcurl, one handle kept between requests (so connections are reused); requests on one session
// run one at a time.
std::unique_ptr<HTTPSession> makeCurlSession();

}  // namespace vx
