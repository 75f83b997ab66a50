#include "platform/net/URLPolicy.h"

#include <gtest/gtest.h>

#include <array>

namespace vx {
namespace {

TEST(URLPolicy, OnlySecureOrLoopbackAddressesAreAllowed) {
  struct Case {
    const char* url;
    bool allowed;
  };
  const Case cases[] = {
      {"https://api.elevenlabs.io/v1", true},
      {"HTTPS://api.elevenlabs.io", true},
      {"http://127.0.0.1:8080/v1", true},
      {"http://localhost/v1", true},
      {"http://[::1]:9/v1", true},
      {"http://api.elevenlabs.io/v1", false},
      {"http://127.0.0.1.evil.example/v1", false},
      {"http://user@127.0.0.1/v1", false},
      {"https://user:pw@api.elevenlabs.io", false},
      {"ftp://127.0.0.1/", false},
      {"file:///etc/passwd", false},
      {"https://", false},
      {"https://api.elevenlabs.io/v1 x", false},
      {"", false},
  };
  for (const Case& c : cases) EXPECT_EQ(URLPolicy::isAllowedBase(c.url), c.allowed) << c.url;
}

TEST(URLPolicy, EveryComponentStaysOneComponent) {
  EXPECT_EQ(URLPolicy::percentEncodeComponent("60r61Qqf9WmpUt3fhHGT"), "60r61Qqf9WmpUt3fhHGT");
  EXPECT_EQ(URLPolicy::percentEncodeComponent("../voices?x=1#y"), "%2E%2E%2Fvoices%3Fx%3D1%23y");
  EXPECT_EQ(URLPolicy::percentEncodeComponent("a b/\xC3\xA9"), "a%20b%2F%C3%A9");
  const std::array<std::string_view, 2> path = {"text-to-speech", "a/b"};
  EXPECT_EQ(URLPolicy::appendingPathComponents("https://h/v1", path), "https://h/v1/text-to-speech/a%2Fb");
  EXPECT_EQ(URLPolicy::appendingPathComponents("https://h/v1/", path), "https://h/v1/text-to-speech/a%2Fb");
}

}  // namespace
}  // namespace vx
