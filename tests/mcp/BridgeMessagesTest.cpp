#include <gtest/gtest.h>

#include <limits>

#include "mcp/BridgeReply.h"
#include "mcp/BridgeRequest.h"
#include "mcp/MCPSocketPath.h"

namespace vx {
namespace {

TEST(BridgeMessagesTest, ReplyLinesReadByTheirMembers) {
  const struct {
    std::string_view line;
    BridgeReply reply;
  } cases[] = {
      {"{\"id\":1,\"result\":null}", BridgeReply::result(1, JSONValue())},
      {"{\"id\":1}", BridgeReply::progress(1, 0, "")},
      {"{\"id\":1,\"progress\":\"half\",\"message\":5}", BridgeReply::progress(1, 0, "")},
      {"{\"id\":3,\"progress\":0.25,\"message\":\"Encoding\"}", BridgeReply::progress(3, 0.25, "Encoding")},
      {"{\"id\":1,\"progress\":0.5,\"result\":{\"isError\":false}}",
       BridgeReply::result(1, JSONValue::object({{"isError", false}}))},
      {"{\"id\":2.0,\"result\":[]}", BridgeReply::result(2, JSONValue::array({}))},
      {"{\"id\":-9007199254740993,\"result\":1}", BridgeReply::result(-9007199254740992, 1)},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(BridgeReply::fromLine(c.line), c.reply) << c.line;
    // A relay reads the same reply, with the result left as the text it came in.
    auto relayed = BridgeReply::relayedFromLine(std::string(c.line));
    ASSERT_TRUE(relayed) << c.line;
    EXPECT_EQ(relayed->id, c.reply.id()) << c.line;
    ASSERT_EQ(relayed->isResult, c.reply.asResult() != nullptr) << c.line;
    if (relayed->isResult) {
      EXPECT_EQ(JSONValue::parse(relayed->resultText()), c.reply.asResult()->result) << c.line;
    } else {
      EXPECT_EQ(relayed->progress, *c.reply.asProgress()) << c.line;
    }
  }
  const auto spliced = BridgeReply::relayedFromLine("{\"result\" : {\"a\": \"\\u00e9\"} ,\"id\":4}\r");
  ASSERT_TRUE(spliced);
  EXPECT_EQ(spliced->resultText(), "{\"a\": \"\\u00e9\"}");
}

TEST(BridgeMessagesTest, ReplyLinesWithoutAUsableIdOrNotJSONFail) {
  for (std::string_view line :
       {"{\"id\":1.5,\"result\":1}", "{\"id\":\"1\",\"result\":1}", "{\"id\":1e19,\"result\":1}",
        "{\"result\":1}", "{}", "[1]", "{\"id\":null}"}) {
    EXPECT_EQ(BridgeReply::fromLine(line),
              std::unexpected(MCPToolError(MCPErrorCode::failed, "Bridge reply without id.")))
        << line;
    EXPECT_EQ(BridgeReply::relayedFromLine(std::string(line)),
              std::unexpected(MCPToolError(MCPErrorCode::failed, "Bridge reply without id.")))
        << line;
  }
  for (std::string_view line : {"{\"id\":1,", "{\"id\":1,\"result\":{\"a\":\"\xFF\"}}"}) {
    auto notJSON = BridgeReply::fromLine(line);
    ASSERT_FALSE(notJSON) << line;
    EXPECT_EQ(BridgeReply::relayedFromLine(std::string(line)), std::unexpected(notJSON.error())) << line;
  }
  EXPECT_EQ(BridgeReply::fromLine("{\"id\":1,").error(),
            MCPToolError(MCPErrorCode::failed, JSONError{JSONError::Kind::unexpectedEnd, 8}.message()));
}

TEST(BridgeMessagesTest, ReplyLinesAreCompactSortedAndEndInOneLineFeed) {
  EXPECT_EQ(BridgeReply::result(1, JSONValue::object({{"path", "/a/b"}, {"isError", false}})).line(),
            "{\"id\":1,\"result\":{\"isError\":false,\"path\":\"/a/b\"}}\n");
  EXPECT_EQ(BridgeReply::progress(7, 0.5, "Line\nbreak").line(),
            "{\"id\":7,\"message\":\"Line\\nbreak\",\"progress\":0.5}\n");
  for (const BridgeReply& reply :
       {BridgeReply::result(1, JSONValue::object({{"x", JSONValue::array({1, "y"})}})),
        BridgeReply::progress(2, 1, "Done")}) {
    const std::string line = *reply.line();
    EXPECT_EQ(BridgeReply::fromLine(std::string_view(line).substr(0, line.size() - 1)), reply);
  }
  // A result whose long text is sent from where it stands writes the same bytes.
  const std::string frame(JSONValue::heldBytes, 'A');
  for (const JSONValue& result :
       {JSONValue::object({{"data", frame}, {"type", "image"}}), JSONValue(frame)}) {
    EXPECT_EQ(BridgeReply::result(3, result).line(),
              *JSONValue::object({{"id", 3}, {"result", result}}).data() + "\n");
  }
  auto nan = BridgeReply::progress(1, std::numeric_limits<double>::quiet_NaN(), "").line();
  ASSERT_FALSE(nan);
  EXPECT_EQ(nan.error().kind, JSONError::Kind::nonFiniteNumber);
}

TEST(BridgeMessagesTest, RequestLinesEscapeSlashesAndReadBackEqual) {
  const BridgeRequest request{1, "Claude Code", "ui/keys", JSONValue::object({{"path", "/tmp/x"}, {"n", 2}})};
  const std::string line = *request.line();
  ASSERT_EQ(line.back(), '\n');
  EXPECT_EQ(line.find('\n'), line.size() - 1);
  EXPECT_NE(line.find("\"ui\\/keys\""), std::string::npos);
  EXPECT_EQ(line.find("ui/keys"), std::string::npos);
  EXPECT_EQ(BridgeRequest::fromLine(std::string_view(line).substr(0, line.size() - 1)), request);

  const BridgeRequest nullArguments{5, "c", "status", JSONValue()};
  EXPECT_EQ(BridgeRequest::fromLine(*nullArguments.line()), nullArguments);
  EXPECT_FALSE((BridgeRequest{1, "c", "t", JSONValue(std::numeric_limits<double>::infinity())}.line()));
}

TEST(BridgeMessagesTest, OnlyCompleteRequestLinesAreRequests) {
  EXPECT_EQ(BridgeRequest::fromLine("{\"client\":\"c\",\"tool\":\"t\",\"arguments\":{},\"id\":2.0}"),
            (BridgeRequest{2, "c", "t", JSONValue(JSONValue::Object{})}));
  for (std::string_view line : {
           "",
           "{}",
           "not json",
           "{\"id\":1,\"client\":\"c\",\"tool\":\"t\"}",
           "{\"id\":\"1\",\"client\":\"c\",\"tool\":\"t\",\"arguments\":{}}",
           "{\"id\":1.5,\"client\":\"c\",\"tool\":\"t\",\"arguments\":{}}",
           "{\"id\":1,\"client\":5,\"tool\":\"t\",\"arguments\":{}}",
           "{\"id\":1,\"client\":\"c\",\"tool\":null,\"arguments\":{}}",
           "[{\"id\":1,\"client\":\"c\",\"tool\":\"t\",\"arguments\":{}}]",
       }) {
    EXPECT_EQ(BridgeRequest::fromLine(line), std::nullopt) << line;
  }
}

TEST(BridgeMessagesTest, SocketLivesInTheUserDataFolderAndNeverInASharedOne) {
  using Path = std::optional<std::filesystem::path>;
  const struct {
    std::optional<std::string_view> xdgDataHome;
    std::optional<std::string_view> home;
    std::optional<std::string_view> runtimeDir;
    Path databaseHome;
    Path path;
  } cases[] = {
      {"/data/alice", "/home/alice", "/run/user/1000", "/home/db", "/data/alice/Vexmara/mcp.sock"},
      {std::nullopt, "/home/alice", std::nullopt, "/home/db", "/home/alice/.local/share/Vexmara/mcp.sock"},
      {"", "/home/alice", std::nullopt, std::nullopt, "/home/alice/.local/share/Vexmara/mcp.sock"},
      {"relative/data", "/home/alice", std::nullopt, std::nullopt,
       "/home/alice/.local/share/Vexmara/mcp.sock"},
      // Without a usable HOME the user database gives the home folder.
      {std::nullopt, "relative", "/run/user/1000", "/home/db", "/home/db/.local/share/Vexmara/mcp.sock"},
      // Without any home, the user's own runtime folder; without that, no place at all.
      {std::nullopt, std::nullopt, "/run/user/1000", std::nullopt, "/run/user/1000/Vexmara/mcp.sock"},
      {std::nullopt, std::nullopt, "run/user", std::nullopt, std::nullopt},
      {std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(MCPSocketPath::forEnvironment(c.xdgDataHome, c.home, c.runtimeDir, c.databaseHome), c.path)
        << (c.path ? c.path->string() : "none");
  }
  EXPECT_TRUE(MCPSocketPath::defaultPath()->string().ends_with("Vexmara/mcp.sock"));
}

}  // namespace
}  // namespace vx
