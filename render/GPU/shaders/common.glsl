// Shared by every kernel: the work-group size and the shader functions of the program.
// LOCAL_X and LOCAL_Y are defined by the renderer in front of this text. Kernels sample textures at
// level 0 explicitly (textureLod): a compute shader has no derivatives, and some drivers work out
// an implicit level of detail for every sample anyway.

float saturate(float x) { return clamp(x, 0.0, 1.0); }
vec2 saturate(vec2 x) { return clamp(x, 0.0, 1.0); }
vec3 saturate(vec3 x) { return clamp(x, 0.0, 1.0); }

// GLSL leaves smoothstep undefined for e0 >= e1; this one is t²(3 − 2t) with t clamped, always.
float sstep(float e0, float e1, float x) {
  float t = saturate((x - e0) / (e1 - e0));
  return t * t * (3.0 - 2.0 * t);
}

float sdRoundedBox(vec2 p, vec2 h, float r) {
  vec2 q = abs(p) - h + r;
  return length(max(q, 0.0)) + min(max(q.x, q.y), 0.0) - r;
}

// Anti-aliased shape edge one pixel wide on each side.
float disc(float distance) { return 1.0 - sstep(-1.0, 1.0, distance); }

vec3 srgbToLinear(vec3 c) {
  return mix(pow((c + 0.055) / 1.055, vec3(2.4)), c / 12.92, lessThanEqual(c, vec3(0.04045)));
}
// 1.055·c^(1/2.4) − 0.055 above the linear toe, as a polynomial in c^(1/4) (two square roots),
// within 0.0006 of a byte's step of it over the whole curve: a pow() is a logarithm and an
// exponential on every channel, the dearest part of a gradient's pixel on a software rasteriser.
vec3 linearToSrgb(vec3 c) {
  vec3 q = sqrt(sqrt(max(c, 0.0)));
  vec3 curve = -0.0597390114 + q * (0.141958263 + q * (1.35457265 + q * (-0.825280017 + q * (0.621002284 +
               q * (-0.294247637 + q * 0.0617343075)))));
  return mix(curve, c * 12.92, lessThanEqual(c, vec3(0.0031308)));
}
vec3 mixLinear(vec3 a, vec3 b, float t) { return linearToSrgb(mix(srgbToLinear(a), srgbToLinear(b), t)); }

// Y'CbCr (stored bytes on the 0…1 scale) to R'G'B', clamped: each row holds the weights of Y', Cb
// and Cr and an offset (YCbCrConversion gives them for a movie's matrix and range).
vec3 yCbCrToRGB(vec3 v, vec4 toRed, vec4 toGreen, vec4 toBlue) {
  return saturate(vec3(dot(toRed.xyz, v), dot(toGreen.xyz, v), dot(toBlue.xyz, v)) + vec3(toRed.w, toGreen.w, toBlue.w));
}

float hash21(vec2 p) {
  p = fract(p * vec2(123.34, 456.21));
  p += dot(p, p + 45.32);
  return fract(p.x * p.y);
}

float valueNoise(vec2 p) {
  vec2 i = floor(p);
  vec2 f = fract(p);
  f = f * f * (3.0 - 2.0 * f);
  float a = hash21(i);
  float b = hash21(i + vec2(1.0, 0.0));
  float c = hash21(i + vec2(0.0, 1.0));
  float d = hash21(i + vec2(1.0, 1.0));
  return mix(mix(a, b, f.x), mix(c, d, f.x), f.y);
}

const float LOUPE_FLAT = 0.78;

layout(local_size_x = LOCAL_X, local_size_y = LOCAL_Y) in;

// A pass runs over the rectangle of the picture it may change; thread (0, 0) draws the pixel at
// the rectangle's origin.
layout(location = 1) uniform int areaX;
layout(location = 2) uniform int areaY;
ivec2 pixelIndex() { return ivec2(gl_GlobalInvocationID.xy) + ivec2(areaX, areaY); }
