#include "platform/net/URLPolicy.h"

#include <array>

namespace vx::URLPolicy {
namespace {

bool startsWithNoCase(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i) {
    char c = text[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != prefix[i]) return false;
  }
  return true;
}

// The host of "scheme://[userinfo@]host[:port][/...]", brackets kept for IPv6; empty when the
// authority holds user information (nothing of ours sends any) or no host.
std::string_view hostOf(std::string_view afterScheme) {
  const std::size_t end = afterScheme.find_first_of("/?#");
  std::string_view authority = afterScheme.substr(0, end);
  if (authority.find('@') != std::string_view::npos) return {};
  if (authority.starts_with("[")) {
    const std::size_t close = authority.find(']');
    if (close == std::string_view::npos) return {};
    const std::string_view rest = authority.substr(close + 1);
    if (!rest.empty() && !rest.starts_with(":")) return {};
    return authority.substr(0, close + 1);
  }
  return authority.substr(0, authority.find(':'));
}

}  // namespace

bool isAllowedBase(std::string_view url) {
  for (char c : url)
    if (static_cast<unsigned char>(c) <= 0x20 || c == 0x7f) return false;
  if (startsWithNoCase(url, "https://")) return !hostOf(url.substr(8)).empty();
  if (startsWithNoCase(url, "http://")) {
    const std::string_view host = hostOf(url.substr(7));
    return host == "127.0.0.1" || host == "[::1]" || host == "localhost";
  }
  return false;
}

std::string percentEncodeComponent(std::string_view component) {
  static constexpr std::array<char, 16> hex = {'0', '1', '2', '3', '4', '5', '6', '7',
                                               '8', '9', 'A', 'B', 'C', 'D', 'E', 'F'};
  std::string out;
  out.reserve(component.size());
  for (char ch : component) {
    const auto c = static_cast<unsigned char>(ch);
    const bool unreserved = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                            c == '-' || c == '_' || c == '~';
    if (unreserved) {
      out.push_back(ch);
    } else {
      out.push_back('%');
      out.push_back(hex[c >> 4]);
      out.push_back(hex[c & 0xF]);
    }
  }
  return out;
}

std::string appendingPathComponents(std::string_view base, std::span<const std::string_view> components) {
  std::string url(base);
  for (std::string_view component : components) {
    if (!url.ends_with('/')) url.push_back('/');
    url += percentEncodeComponent(component);
  }
  return url;
}

}  // namespace vx::URLPolicy
