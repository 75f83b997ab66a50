#pragma once
// One renderer made for a whole suite (`Suite`, so that each suite has its own): making one compiles
// its programs, the slow part on a software rasteriser. Tests read it as `shared`, empty where no
// renderer could be made.

#include <gtest/gtest.h>

#include <memory>

#include "render/GPU/GLRenderer.h"

namespace vx::testing {

template <class Suite, class Base = ::testing::Test>
class RendererSuite : public Base {
 protected:
  static void SetUpTestSuite() {
    auto made = GLRenderer::make();
    if (made) shared = std::move(*made);
  }
  static void TearDownTestSuite() { shared.reset(); }

  static inline std::unique_ptr<GLRenderer> shared;
};

}  // namespace vx::testing
