#pragma once
// Which URLs an outside service may be reached at, and how request paths are put into them.

#include <span>
#include <string>
#include <string_view>

namespace vx::URLPolicy {

// https:// with a host; or http:// whose host is 127.0.0.1, [::1] or localhost, which only tests use.
bool isAllowedBase(std::string_view url);

// Every byte but A–Z a–z 0–9 - _ ~ as %XX: "/" too, so that a component stays one component, and
// "." too, so that no component is a dot segment the transport would fold away.
std::string percentEncodeComponent(std::string_view component);

// `base` (without a query or fragment) with each component percent-encoded and appended after one
// "/".
std::string appendingPathComponents(std::string_view base, std::span<const std::string_view> components);

}  // namespace vx::URLPolicy
