#include "platform/net/HTTPSession.h"

#include <mutex>

#include "platform/module/Modules.h"
#include "platform/net/curl/CurlModule.h"

namespace vx {
namespace {

// libcurl's module is loaded with the first request, not when the session is made (which the
// application does as it starts).
class ModuleSession final : public HTTPSession {
 public:
  std::expected<HTTPResponse, NetError> perform(const HTTPRequest& request, std::stop_token stop) override {
    std::call_once(once_, [this] {
      const auto module = Modules::loaded<CurlModule>();
      if (module) {
        session_ = (*module)->makeSession();
      } else {
        failure_ = module.error().message();
      }
    });
    if (!session_) return std::unexpected(NetError(NetError::Kind::transportFailed, failure_));
    return session_->perform(request, std::move(stop));
  }

 private:
  std::once_flag once_;
  std::unique_ptr<HTTPSession> session_;
  std::string failure_;
};

}  // namespace

std::unique_ptr<HTTPSession> makeCurlSession() { return std::make_unique<ModuleSession>(); }

}  // namespace vx
