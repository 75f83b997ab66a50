#pragma once
// The records the kernels receive, byte for byte as the shader declares them in std140: float2
// aligned to 8 bytes, float4 to 16, every record a multiple of 16 bytes.

#include <cstddef>
#include <cstdint>

namespace vx {

struct alignas(8) Float2 {
  float x = 0;
  float y = 0;
  bool operator==(const Float2&) const = default;
};

struct alignas(16) Float4 {
  float x = 0;
  float y = 0;
  float z = 0;
  float w = 0;
  bool operator==(const Float4&) const = default;
};

struct CompositeUniforms {
  Float4 bgColor0;
  Float4 bgColor1;
  Float4 bgColor2;
  Float4 bgColor3;
  Float4 borderColor;
  Float4 shadowColor;
  Float4 matColor;
  Float4 frameTint;
  Float4 frameInset;
  Float2 canvasSize;
  Float2 contentOrigin;
  Float2 contentSize;
  Float2 clipOrigin;
  Float2 clipSize;
  Float2 zoomCenter{0.5f, 0.5f};
  Float2 blurVector;
  Float2 bgParam;
  float cornerRadius = 0;
  float borderWidth = 0;
  float shadowRadius = 0;
  float shadowOffsetY = 0;
  float zoomScale = 1;
  float blurStrength = 0;
  float time = 0;
  float frameRadius = 0;
  std::int32_t bgMode = 0;
  std::int32_t frameMode = 0;
  std::int32_t blurTaps = 1;
  float shadowOpacity = 0;
  Float2 loupeCenter;
  float loupeRadius = 0;
  float loupeMag = 1;
  float loupePresence = 0;
  float sharpen = 1;
  float innerRadius = 0;
  float pad1 = 0;
  Float2 cropOrigin;
  Float2 cropSize{1, 1};
  bool operator==(const CompositeUniforms&) const = default;
};

struct CursorUniforms {
  Float4 fillColor;
  Float4 strokeColor;
  Float4 clickColor;
  Float2 canvasSize;
  Float2 position;
  Float2 contentOrigin;
  Float2 contentSize;
  float cursorSize = 0;
  float opacity = 0;
  float clickRadius = 0;
  float clickProgress = 0;
  std::int32_t style = 0;
  std::int32_t clickEffect = 0;
  float clickOpacity = 0;
  float pad0 = 0;
  Float2 velocity;
  float pad1 = 0;
  float pad2 = 0;
  bool operator==(const CursorUniforms&) const = default;
};

struct CameraUniforms {
  Float4 borderColor;
  Float2 canvasSize;
  Float2 center;
  Float2 halfSize;
  float cornerRadius = 0;
  float borderWidth = 0;
  float shadowOpacity = 0;
  float opacity = 0;
  std::int32_t mirrored = 0;
  float pad0 = 0;
  float pad1 = 0;
  float pad2 = 0;
  Float2 cropOrigin;
  Float2 cropSize{1, 1};
  std::int32_t useMatte = 0;
  float pad3 = 0;
  float pad4 = 0;
  float pad5 = 0;
  Float4 grade0{0, 1, 1, 0};
  Float4 grade1;
  float lookStrength = 0;
  float sharpen = 0;
  std::int32_t useLUT = 0;
  float pad6 = 0;
  bool operator==(const CameraUniforms&) const = default;
};

struct BlitUniforms {
  Float2 canvasSize;
  Float2 origin;
  Float2 size;
  float opacity = 0;
  float pad0 = 0;
  bool operator==(const BlitUniforms&) const = default;
};

struct RegionUniforms {
  Float4 color;
  Float2 texSize;
  Float2 origin;
  Float2 size;
  float radius = 0;
  std::int32_t mode = 0;
  bool operator==(const RegionUniforms&) const = default;
};

static_assert(sizeof(CompositeUniforms) == 304);
static_assert(offsetof(CompositeUniforms, bgColor1) == 16);
static_assert(offsetof(CompositeUniforms, bgColor2) == 32);
static_assert(offsetof(CompositeUniforms, bgColor3) == 48);
static_assert(offsetof(CompositeUniforms, borderColor) == 64);
static_assert(offsetof(CompositeUniforms, shadowColor) == 80);
static_assert(offsetof(CompositeUniforms, matColor) == 96);
static_assert(offsetof(CompositeUniforms, frameTint) == 112);
static_assert(offsetof(CompositeUniforms, frameInset) == 128);
static_assert(offsetof(CompositeUniforms, canvasSize) == 144);
static_assert(offsetof(CompositeUniforms, contentOrigin) == 152);
static_assert(offsetof(CompositeUniforms, contentSize) == 160);
static_assert(offsetof(CompositeUniforms, clipOrigin) == 168);
static_assert(offsetof(CompositeUniforms, clipSize) == 176);
static_assert(offsetof(CompositeUniforms, zoomCenter) == 184);
static_assert(offsetof(CompositeUniforms, blurVector) == 192);
static_assert(offsetof(CompositeUniforms, bgParam) == 200);
static_assert(offsetof(CompositeUniforms, cornerRadius) == 208);
static_assert(offsetof(CompositeUniforms, borderWidth) == 212);
static_assert(offsetof(CompositeUniforms, shadowRadius) == 216);
static_assert(offsetof(CompositeUniforms, shadowOffsetY) == 220);
static_assert(offsetof(CompositeUniforms, zoomScale) == 224);
static_assert(offsetof(CompositeUniforms, blurStrength) == 228);
static_assert(offsetof(CompositeUniforms, time) == 232);
static_assert(offsetof(CompositeUniforms, frameRadius) == 236);
static_assert(offsetof(CompositeUniforms, bgMode) == 240);
static_assert(offsetof(CompositeUniforms, frameMode) == 244);
static_assert(offsetof(CompositeUniforms, blurTaps) == 248);
static_assert(offsetof(CompositeUniforms, shadowOpacity) == 252);
static_assert(offsetof(CompositeUniforms, loupeCenter) == 256);
static_assert(offsetof(CompositeUniforms, loupeRadius) == 264);
static_assert(offsetof(CompositeUniforms, loupeMag) == 268);
static_assert(offsetof(CompositeUniforms, loupePresence) == 272);
static_assert(offsetof(CompositeUniforms, sharpen) == 276);
static_assert(offsetof(CompositeUniforms, innerRadius) == 280);
static_assert(offsetof(CompositeUniforms, pad1) == 284);
static_assert(offsetof(CompositeUniforms, cropOrigin) == 288);
static_assert(offsetof(CompositeUniforms, cropSize) == 296);

static_assert(sizeof(CursorUniforms) == 128);
static_assert(offsetof(CursorUniforms, strokeColor) == 16);
static_assert(offsetof(CursorUniforms, clickColor) == 32);
static_assert(offsetof(CursorUniforms, canvasSize) == 48);
static_assert(offsetof(CursorUniforms, position) == 56);
static_assert(offsetof(CursorUniforms, contentOrigin) == 64);
static_assert(offsetof(CursorUniforms, contentSize) == 72);
static_assert(offsetof(CursorUniforms, cursorSize) == 80);
static_assert(offsetof(CursorUniforms, opacity) == 84);
static_assert(offsetof(CursorUniforms, clickRadius) == 88);
static_assert(offsetof(CursorUniforms, clickProgress) == 92);
static_assert(offsetof(CursorUniforms, style) == 96);
static_assert(offsetof(CursorUniforms, clickEffect) == 100);
static_assert(offsetof(CursorUniforms, clickOpacity) == 104);
static_assert(offsetof(CursorUniforms, pad0) == 108);
static_assert(offsetof(CursorUniforms, velocity) == 112);
static_assert(offsetof(CursorUniforms, pad1) == 120);
static_assert(offsetof(CursorUniforms, pad2) == 124);

static_assert(sizeof(CameraUniforms) == 160);
static_assert(offsetof(CameraUniforms, canvasSize) == 16);
static_assert(offsetof(CameraUniforms, center) == 24);
static_assert(offsetof(CameraUniforms, halfSize) == 32);
static_assert(offsetof(CameraUniforms, cornerRadius) == 40);
static_assert(offsetof(CameraUniforms, borderWidth) == 44);
static_assert(offsetof(CameraUniforms, shadowOpacity) == 48);
static_assert(offsetof(CameraUniforms, opacity) == 52);
static_assert(offsetof(CameraUniforms, mirrored) == 56);
static_assert(offsetof(CameraUniforms, pad0) == 60);
static_assert(offsetof(CameraUniforms, pad1) == 64);
static_assert(offsetof(CameraUniforms, pad2) == 68);
static_assert(offsetof(CameraUniforms, cropOrigin) == 72);
static_assert(offsetof(CameraUniforms, cropSize) == 80);
static_assert(offsetof(CameraUniforms, useMatte) == 88);
static_assert(offsetof(CameraUniforms, pad3) == 92);
static_assert(offsetof(CameraUniforms, pad4) == 96);
static_assert(offsetof(CameraUniforms, pad5) == 100);
static_assert(offsetof(CameraUniforms, grade0) == 112);
static_assert(offsetof(CameraUniforms, grade1) == 128);
static_assert(offsetof(CameraUniforms, lookStrength) == 144);
static_assert(offsetof(CameraUniforms, sharpen) == 148);
static_assert(offsetof(CameraUniforms, useLUT) == 152);
static_assert(offsetof(CameraUniforms, pad6) == 156);

static_assert(sizeof(BlitUniforms) == 32);
static_assert(offsetof(BlitUniforms, origin) == 8);
static_assert(offsetof(BlitUniforms, size) == 16);
static_assert(offsetof(BlitUniforms, opacity) == 24);
static_assert(offsetof(BlitUniforms, pad0) == 28);

static_assert(sizeof(RegionUniforms) == 48);
static_assert(offsetof(RegionUniforms, texSize) == 16);
static_assert(offsetof(RegionUniforms, origin) == 24);
static_assert(offsetof(RegionUniforms, size) == 32);
static_assert(offsetof(RegionUniforms, radius) == 40);
static_assert(offsetof(RegionUniforms, mode) == 44);

}  // namespace vx
