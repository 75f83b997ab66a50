#include <curl/curl.h>
#include <fmt/format.h>

#include <mutex>

#include "platform/module/Modules.h"
#include "platform/net/HTTPSession.h"
#include "platform/net/curl/CurlModule.h"
#include "platform/net/URLPolicy.h"

namespace vx {
namespace {

struct CurlFree {
  void operator()(CURL* c) const { curl_easy_cleanup(c); }
};
struct SlistFree {
  void operator()(curl_slist* l) const { curl_slist_free_all(l); }
};

std::once_flag globalInit;

struct Body {
  std::string text;
  std::size_t most = 0;
  bool tooLarge = false;
};

std::size_t appendBody(char* data, std::size_t size, std::size_t count, void* user) {
  auto* body = static_cast<Body*>(user);
  const std::size_t bytes = size * count;
  if (bytes > body->most - body->text.size()) {
    // Taking less than was given ends the transfer.
    body->tooLarge = true;
    return 0;
  }
  body->text.append(data, bytes);
  return bytes;
}

NetError tooLarge(std::size_t most) {
  return NetError(NetError::Kind::transportFailed,
                  fmt::format("the answer was larger than {} KB", (most + 1023) / 1024));
}

int checkStop(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  const auto* stop = static_cast<const std::stop_token*>(user);
  return stop->stop_requested() ? 1 : 0;
}

class CurlSession final : public HTTPSession {
 public:
  CurlSession() {
    std::call_once(globalInit, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
  }

  std::expected<HTTPResponse, NetError> perform(const HTTPRequest& request, std::stop_token stop) override {
    if (!URLPolicy::isAllowedBase(request.url)) {
      return std::unexpected(NetError(NetError::Kind::urlRefused, "the address is not a secure https:// address"));
    }
    if (stop.stop_requested()) return std::unexpected(NetError(NetError::Kind::cancelled, "the request was cancelled"));

    std::lock_guard lock(mutex_);
    if (!handle_) {
      handle_.reset(curl_easy_init());
      if (!handle_) return std::unexpected(NetError(NetError::Kind::transportFailed, "the network library could not start"));
    } else {
      // Keeps the connection cache, drops every option of the previous request.
      curl_easy_reset(handle_.get());
    }
    CURL* c = handle_.get();

    std::unique_ptr<curl_slist, SlistFree> headers;
    for (const auto& [name, value] : request.headers) {
      const std::string line = name + ": " + value;
      curl_slist* next = curl_slist_append(headers.get(), line.c_str());
      if (!next) return std::unexpected(NetError(NetError::Kind::transportFailed, "out of memory"));
      (void)headers.release();
      headers.reset(next);
    }
    // An empty "Expect:" keeps curl from waiting for a 100 Continue before a body.
    if (curl_slist* next = curl_slist_append(headers.get(), "Expect:")) {
      (void)headers.release();
      headers.reset(next);
    }

    Body body;
    body.most = request.mostResponseBytes;
    char errorText[CURL_ERROR_SIZE] = {};
    curl_easy_setopt(c, CURLOPT_URL, request.url.c_str());
    curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "https,http");
    curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(c, CURLOPT_VERBOSE, 0L);
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(c, CURLOPT_HTTPHEADER, headers.get());
    curl_easy_setopt(c, CURLOPT_CUSTOMREQUEST, request.method.c_str());
    if (request.body) {
      curl_easy_setopt(c, CURLOPT_POSTFIELDS, request.body->data());
      curl_easy_setopt(c, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.body->size()));
    } else if (request.method == "GET") {
      curl_easy_setopt(c, CURLOPT_HTTPGET, 1L);
    }
    curl_easy_setopt(c, CURLOPT_TIMEOUT_MS, static_cast<long>(request.timeout.count()));
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, appendBody);
    curl_easy_setopt(c, CURLOPT_WRITEDATA, &body);
    // A length announced beyond the bound ends the transfer before its body comes.
    curl_easy_setopt(c, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(request.mostResponseBytes));
    curl_easy_setopt(c, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(c, CURLOPT_XFERINFOFUNCTION, checkStop);
    curl_easy_setopt(c, CURLOPT_XFERINFODATA, &stop);
    curl_easy_setopt(c, CURLOPT_ERRORBUFFER, errorText);

    const CURLcode rc = curl_easy_perform(c);
    // The handle outlives these locals: let no pointer to them stay behind.
    curl_easy_setopt(c, CURLOPT_HTTPHEADER, nullptr);
    curl_easy_setopt(c, CURLOPT_ERRORBUFFER, nullptr);
    if (rc == CURLE_ABORTED_BY_CALLBACK) {
      return std::unexpected(NetError(NetError::Kind::cancelled, "the request was cancelled"));
    }
    if (body.tooLarge || rc == CURLE_FILESIZE_EXCEEDED)
      return std::unexpected(tooLarge(request.mostResponseBytes));
    if (rc != CURLE_OK) {
      // The error text names the host and the step that failed, never a header.
      const std::string detail = errorText[0] != '\0' ? std::string(errorText) : std::string(curl_easy_strerror(rc));
      return std::unexpected(NetError(NetError::Kind::transportFailed, detail));
    }
    HTTPResponse response;
    long status = 0;
    curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &status);
    response.status = static_cast<int>(status);
    const char* type = nullptr;
    if (curl_easy_getinfo(c, CURLINFO_CONTENT_TYPE, &type) == CURLE_OK && type) response.contentType = type;
    response.body = std::move(body.text);
    return response;
  }

 private:
  std::mutex mutex_;
  std::unique_ptr<CURL, CurlFree> handle_;
};

std::unique_ptr<HTTPSession> makeSession() { return std::make_unique<CurlSession>(); }

constexpr CurlModule kModule{&makeSession};

}  // namespace
}  // namespace vx

VEXMARA_MODULE_ENTRY const vx::CurlModule* vexmaraNetModule() { return &vx::kModule; }
