#pragma once
// A screen-cast stream under test linked to a producer of the tests' own (PipeWireProducer.h) on
// the test PipeWire daemon, on a clock the test sets: the link primed until the producer's
// pictures come through, and publishing that waits until the stream has seen what was sent.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include "platform/dispatch/ManualClock.h"
#include "platform/media/pipewire/PipeWireStream.h"
#include "support/PipeWireProducer.h"

namespace vx::testing {

struct LinkedStream {
  explicit LinkedStream(int width = 320, int height = 240, int cursorSide = 64, bool alpha = false)
      : producer(width, height, cursorSide, alpha) {
    const std::uint32_t node = producer.nodeID();
    EXPECT_NE(node, 0u) << "the test producer got no node";
    PipeWireStreamHandlers handlers;
    handlers.onCursor = [this](const StreamCursor& cursor, std::chrono::nanoseconds time) {
      std::lock_guard lock(mutex);
      cursors.push_back({cursor, time});
    };
    auto opened =
        PipeWireStream::open({.remote = testing::testPipeWireRemote(), .nodeId = node}, clock, handlers);
    EXPECT_TRUE(opened.has_value()) << (opened ? "" : opened.error().message());
    if (opened) stream = std::move(*opened);
    EXPECT_TRUE(producer.waitStreaming()) << "the stream never linked to the producer";
    if (stream) prime();
  }

  // The producer drives the graph, and a buffer it sends before the stream's side of the link has
  // its buffers goes nowhere: the link is primed with plain pictures until one comes through, and
  // the tests count pictures and cursor buffers from there.
  void prime() {
    // Each wait is twice the last, so that a slow primer is seldom followed by another.
    auto wait = std::chrono::milliseconds(100);
    for (auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
         std::chrono::steady_clock::now() < deadline;) {
      if (!producer.publish({.colour = 0xff000000})) continue;
      if (stream->waitForPicture(wait)) break;
      wait = std::min(wait * 2, std::chrono::milliseconds(3200));
    }
    ASSERT_TRUE(stream->latestPicture()) << "no picture came through the link";
    // A primer still on its way would count before the tests' own pictures: the link is primed
    // once a picture of a colour of its own has come through, which the daemon delivers after
    // every buffer sent before it.
    constexpr std::uint32_t kLast = 0xff0a0b0c;
    bool published = false;
    for (auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
         std::chrono::steady_clock::now() < deadline && !shows(kLast);
         std::this_thread::sleep_for(std::chrono::milliseconds(2))) {
      if (!published && producer.publish({.colour = kLast})) published = true;
    }
    ASSERT_TRUE(shows(kLast)) << "the link's last primer did not come through";
    primed = stream->latestPicture()->sequence;
    std::lock_guard lock(mutex);
    cursors.clear();
  }

  // Whether the latest picture's first pixel is `colour` (0xAARRGGBB).
  bool shows(std::uint32_t colour) const {
    const auto picture = stream->latestPicture();
    if (!picture || picture->image->bytes.size() < 4) return false;
    std::uint32_t first = 0;
    std::memcpy(&first, picture->image->bytes.data(), 4);
    return first == colour;
  }

  // Publishes and waits until the stream has seen `pictures` pictures and `cursorBuffers` buffers
  // with cursor metadata since the link was primed (30 s at most, for a busy machine).
  void publishAndWait(const ProducedBuffer& buffer, std::uint64_t pictures, std::size_t cursorBuffers) {
    ASSERT_TRUE(producer.publish(buffer));
    for (auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
         std::chrono::steady_clock::now() < deadline;) {
      const auto picture = stream->latestPicture();
      std::size_t seen = 0;
      {
        std::lock_guard lock(mutex);
        seen = cursors.size();
      }
      if ((picture ? picture->sequence : 0) >= primed + pictures && seen >= cursorBuffers) return;
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    FAIL() << "the stream did not receive what was published";
  }

  ManualClock clock;
  PipeWireProducer producer;
  std::unique_ptr<PipeWireStream> stream;
  std::mutex mutex;
  std::vector<std::pair<StreamCursor, std::chrono::nanoseconds>> cursors;
  // The picture the link was primed with.
  std::uint64_t primed = 0;
};

}  // namespace vx::testing
