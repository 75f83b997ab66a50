#include "mcp/Socket/BufferPool.h"

#include <gtest/gtest.h>

#include <string>

namespace vx {
namespace {

std::string withRoom(std::size_t bytes) {
  std::string text = "some text";
  text.reserve(bytes);
  return text;
}

TEST(BufferPoolTest, KeepsTheLargestBuffersEmptiedAndHandsOutTheLargestFirst) {
  BufferPool pool(2);
  EXPECT_EQ(pool.take().capacity(), std::string().capacity());

  pool.give(withRoom(1000));
  pool.give(withRoom(300000));
  // Full: the smallest of the three is freed.
  pool.give(withRoom(20000));

  const std::string first = pool.take();
  EXPECT_TRUE(first.empty());
  EXPECT_GE(first.capacity(), 300000u);
  const std::string second = pool.take();
  EXPECT_TRUE(second.empty());
  EXPECT_GE(second.capacity(), 20000u);
  EXPECT_LT(second.capacity(), 300000u);
  EXPECT_EQ(pool.take().capacity(), std::string().capacity());
}

}  // namespace
}  // namespace vx
