// A rasterised layer (premultiplied) stretched over its rectangle of the frame.

layout(std140, binding = 0) uniform BlitBlock {
  vec2 canvasSize;
  vec2 origin;
  vec2 size;
  float opacity;
  float pad0;
} u;

layout(binding = 0) uniform sampler2D src;
layout(binding = 1, rgba8) uniform image2D dst;

void main() {
  ivec2 gid = pixelIndex();
  ivec2 size = imageSize(dst);
  if (gid.x >= size.x || gid.y >= size.y) return;
  vec2 px = vec2(gid) + 0.5;
  vec2 local = (px - u.origin) / u.size;
  if (local.x < 0.0 || local.x > 1.0 || local.y < 0.0 || local.y > 1.0) return;
  vec4 s = textureLod(src, local, 0.0);
  float a = s.a * u.opacity;
  if (a <= 0.0001) return;
  vec3 straight = s.a > 0.0001 ? s.rgb / s.a : vec3(0.0);
  vec4 d = imageLoad(dst, gid);
  imageStore(dst, gid, vec4(mix(d.rgb, saturate(straight), a), max(d.a, a)));
}
