#pragma once
// One GPU context and one compilation of the kernels for a whole suite: compiling the program is
// the slow part.

#include <gtest/gtest.h>

#include <memory>

#include "platform/gpu/GPUContext.h"
#include "render/GPU/KernelSet.h"
#include "tests/render/GPU/GPUFixture.h"

namespace vx::testing {

class KernelSuite : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    sharedContext = makeContext();
    if (!sharedContext) return;
    auto compiled = KernelSet::compile(*sharedContext);
    if (compiled) sharedKernels = std::make_unique<KernelSet>(std::move(*compiled));
  }
  static void TearDownTestSuite() {
    sharedKernels.reset();
    sharedContext.reset();
  }
  void SetUp() override {
    ASSERT_TRUE(sharedContext);
    ASSERT_TRUE(sharedKernels);
  }

  static inline std::unique_ptr<gpu::GPUContext> sharedContext;
  static inline std::unique_ptr<KernelSet> sharedKernels;
};

}  // namespace vx::testing
