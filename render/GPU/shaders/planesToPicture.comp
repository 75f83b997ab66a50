// The decoder's Y'CbCr 4:2:0 planes converted into a BGRA picture of their size, texel for texel,
// as the composite converts them where it samples: for the passes that read the screen picture as
// BGRA (the region effects).

layout(binding = 0) uniform sampler2D lumaTex;
layout(binding = 3) uniform sampler2D cbTex;
layout(binding = 4) uniform sampler2D crTex;
layout(binding = 1, rgba8) uniform writeonly image2D outTex;
layout(location = 3) uniform vec4 toRed;
layout(location = 4) uniform vec4 toGreen;
layout(location = 5) uniform vec4 toBlue;

void main() {
  ivec2 p = pixelIndex();
  ivec2 size = imageSize(outTex);
  if (p.x >= size.x || p.y >= size.y) return;
  vec3 v = vec3(texelFetch(lumaTex, p, 0).r, texelFetch(cbTex, p >> 1, 0).r, texelFetch(crTex, p >> 1, 0).r);
  imageStore(outTex, p, vec4(yCbCrToRGB(v, toRed, toGreen, toBlue), 1.0));
}
