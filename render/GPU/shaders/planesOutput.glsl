// The encoder's planes, as the last pass of a movie frame writes them (kernels compiled with
// OUTPUT_PLANES): BT.709 limited-range Y'CbCr of the frame's R'G'B', each component first rounded
// to a byte as the BGRA picture would hold it, and the chroma of a block that of its pixels' mean.
// 4:2:0 8-bit, one thread per 2 × 2 block; with PLANES_422_10, 4:2:2 in 10-bit codes (16-bit
// unsigned normalised texels that hold the code itself), one thread per 2 × 1 block.
#ifdef OUTPUT_PLANES
#ifdef PLANES_422_10
layout(binding = 5, r16) uniform writeonly image2D lumaPlane;
layout(binding = 6, r16) uniform writeonly image2D cbPlane;
layout(binding = 7, r16) uniform writeonly image2D crPlane;
#define PLANES_PIXELS 2
const ivec2 PLANES_BLOCK = ivec2(2, 1);
const float PLANE_SCALE = 65535.0;
const float LUMA_FLOOR = 64.0, LUMA_SPAN = 876.0, CHROMA_MIDDLE = 512.0, CHROMA_SPAN = 896.0;
#else
layout(binding = 5, r8) uniform writeonly image2D lumaPlane;
layout(binding = 6, r8) uniform writeonly image2D cbPlane;
layout(binding = 7, r8) uniform writeonly image2D crPlane;
#define PLANES_PIXELS 4
const ivec2 PLANES_BLOCK = ivec2(2, 2);
const float PLANE_SCALE = 255.0;
const float LUMA_FLOOR = 16.0, LUMA_SPAN = 219.0, CHROMA_MIDDLE = 128.0, CHROMA_SPAN = 224.0;
#endif

// Where the pass's area ends (exclusive): the work groups reach past it, into pixels another pass
// draws (or, for a picture turned into planes, pixels that may hold no frame at all).
layout(location = 6) uniform int areaRight;
layout(location = 7) uniform int areaBottom;
bool planesBlockInArea(ivec2 origin) {
  ivec2 size = imageSize(lumaPlane);
  return origin.x < min(size.x, areaRight) && origin.y < min(size.y, areaBottom);
}

const vec3 PLANES_WEIGHTS = vec3(0.2126, 0.7152, 0.0722);

// The first pixel of this thread's block: blocks are counted from the pass's area origin, which
// lies on the block grid.
ivec2 planesBlockOrigin() { return ivec2(gl_GlobalInvocationID.xy) * PLANES_BLOCK + ivec2(areaX, areaY); }
ivec2 planesPixelOffset(int i) { return ivec2(i & 1, i >> 1); }
ivec2 planesSize() { return imageSize(lumaPlane); }

// A code rounded to a whole number, as the texel stores it.
vec4 planeTexel(float code) { return vec4(floor(code + 0.5) / PLANE_SCALE); }

// The block at `origin`, its pixels in row order; pixels past an odd edge are not stored.
void storePlanesBlock(ivec2 origin, vec3 colours[PLANES_PIXELS]) {
  vec3 sum = vec3(0.0);
  for (int i = 0; i < PLANES_PIXELS; ++i) {
    vec3 c = floor(clamp(colours[i], 0.0, 1.0) * 255.0 + 0.5) / 255.0;
    sum += c;
    imageStore(lumaPlane, origin + planesPixelOffset(i), planeTexel(LUMA_FLOOR + LUMA_SPAN * dot(c, PLANES_WEIGHTS)));
  }
  vec3 c = sum / float(PLANES_PIXELS);
  float y = dot(c, PLANES_WEIGHTS);
  ivec2 chroma = origin / PLANES_BLOCK;
  imageStore(cbPlane, chroma, planeTexel(CHROMA_MIDDLE + CHROMA_SPAN * (c.b - y) / 1.8556));
  imageStore(crPlane, chroma, planeTexel(CHROMA_MIDDLE + CHROMA_SPAN * (c.r - y) / 1.5748));
}
#endif
