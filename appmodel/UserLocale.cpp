#include "appmodel/UserLocale.h"

#include <cstdlib>

namespace vx {

namespace {

constexpr std::string_view kFallback = "en_US";

std::optional<std::string_view> variable(const char* name) {
  const char* value = std::getenv(name);
  if (!value) return std::nullopt;
  return std::string_view(value);
}

}  // namespace

std::string localeIdentifier(std::optional<std::string_view> lcAll,
                             std::optional<std::string_view> lcMessages,
                             std::optional<std::string_view> lang) {
  for (const auto& value : {lcAll, lcMessages, lang}) {
    if (!value || value->empty()) continue;
    const std::string_view name = value->substr(0, value->find_first_of(".@"));
    if (name.empty() || name == "C" || name == "POSIX") break;
    return std::string(name);
  }
  return std::string(kFallback);
}

std::string userLocaleIdentifier() {
  return localeIdentifier(variable("LC_ALL"), variable("LC_MESSAGES"), variable("LANG"));
}

}  // namespace vx
