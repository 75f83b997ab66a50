// Blur, dim, fill or mask a rectangle of the recorded picture before it is composited. The blur
// runs as two one-dimensional passes (`pass` 1 across, 2 down), which average exactly the texels
// of the square grid with each axis clamped; every other mode runs once (`pass` 0). `pass` 3
// copies the picture as it is; `pass` 4 copies a picture held in its BGRA bytes' order (which an
// image reads with red and blue swapped) into the usual order.

layout(std140, binding = 0) uniform RegionBlock {
  vec4 color;
  vec2 texSize;
  vec2 origin;
  vec2 size;
  float radius;
  int mode;
} u;

layout(location = 0) uniform int pass;

// A program made for one pass of one mode fixes both when it is compiled, and then holds only
// that pass's code; the general program reads them from the record and the selector.
#ifndef REGION_PASS
#define REGION_PASS pass
#endif
#ifndef REGION_MODE
#define REGION_MODE u.mode
#endif

layout(binding = 0, rgba8) uniform readonly image2D src;
layout(binding = 1, rgba8) uniform writeonly image2D dst;
// The picture blurred across (pass 2 only).
layout(binding = 2, rgba8) uniform readonly image2D across;

bool inRegion(vec2 uv) { return all(greaterThanEqual(uv, u.origin)) && all(lessThanEqual(uv, u.origin + u.size)); }

// The colour of the picture around a point: the median, channel by channel, of five texels within
// two pixels of it, each on a row and a column of its own (clamped to the picture). A mask's
// border point that lands on a thin line (a text field's frame, a rule, the stroke of a letter),
// or on two crossing, would otherwise tint the whole patch with it, and where another cover
// overlaps the patch the two would meet in a seam.
#define MEDIAN_SORT(a, b) { vec4 lo_ = min(a, b); b = max(a, b); a = lo_; }
vec4 groundAround(ivec2 t, ivec2 wh) {
  const ivec2 offsets[5] = ivec2[5](ivec2(-2, -2), ivec2(-1, 0), ivec2(0, 2), ivec2(1, -1), ivec2(2, 1));
  vec4 p[5];
  for (int i = 0; i < 5; ++i) p[i] = imageLoad(src, clamp(t + offsets[i], ivec2(0), wh - 1));
  MEDIAN_SORT(p[0], p[1]); MEDIAN_SORT(p[3], p[4]); MEDIAN_SORT(p[0], p[3]);
  MEDIAN_SORT(p[1], p[4]); MEDIAN_SORT(p[1], p[2]); MEDIAN_SORT(p[2], p[3]);
  MEDIAN_SORT(p[1], p[2]);
  return p[2];
}

// Colours this close in every channel are one ground.
const float kSameGround = 0.1;
bool sameGround(vec4 a, vec4 b) { return all(lessThanEqual(abs(a - b), vec4(kSameGround))); }

vec4 maskColour(vec2 uv, ivec2 gid, ivec2 wh) {
  vec2 local = (uv - u.origin) / max(u.size, vec2(0.00001));
  vec2 pad = 3.0 / vec2(wh);
  vec2 lo = u.origin - pad;
  vec2 hi = u.origin + u.size + pad;
  vec2 mid = u.origin + u.size * 0.5;
  vec2 q1 = lo + (hi - lo) * 0.25;
  vec2 q3 = lo + (hi - lo) * 0.75;
  // The eight points the surface runs through, then eight more between them that only vote on
  // what the ground is.
  vec2 points[16] = vec2[16](vec2(lo.x, lo.y), vec2(mid.x, lo.y), vec2(hi.x, lo.y), vec2(hi.x, mid.y),
                             vec2(hi.x, hi.y), vec2(mid.x, hi.y), vec2(lo.x, hi.y), vec2(lo.x, mid.y),
                             vec2(q1.x, lo.y), vec2(q3.x, lo.y), vec2(hi.x, q1.y), vec2(hi.x, q3.y),
                             vec2(q3.x, hi.y), vec2(q1.x, hi.y), vec2(lo.x, q3.y), vec2(lo.x, q1.y));
  vec2 locals[8] = vec2[8](vec2(0.0, 0.0), vec2(0.5, 0.0), vec2(1.0, 0.0), vec2(1.0, 0.5), vec2(1.0, 1.0), vec2(0.5, 1.0),
                           vec2(0.0, 1.0), vec2(0.0, 0.5));
  vec4 around[16];
  for (int i = 0; i < 16; ++i) around[i] = groundAround(ivec2(saturate(points[i]) * vec2(wh - 1)), wh);
  // The ground is the colour most of the border shares; a point that landed on something else (the
  // text beside the cover, the line above it) takes the ground's colour instead.
  int best = 0;
  int bestVotes = 0;
  for (int i = 0; i < 16; ++i) {
    int votes = 0;
    for (int j = 0; j < 16; ++j) votes += sameGround(around[i], around[j]) ? 1 : 0;
    if (votes > bestVotes) { best = i; bestVotes = votes; }
  }
  vec4 ground = around[best];
  vec4 sum = vec4(0.0);
  float total = 0.0;
  for (int i = 0; i < 8; ++i) {
    vec2 e = local - locals[i];
    float w = 1.0 / max(dot(e, e), 0.001);
    sum += (sameGround(around[i], ground) ? around[i] : ground) * w;
    total += w;
  }
  vec4 c = sum / total;
  c.rgb += (hash21(vec2(gid)) - 0.5) / 255.0;
  return c;
}

void main() {
  ivec2 gid = pixelIndex();
  ivec2 wh = imageSize(src);
  if (gid.x >= wh.x || gid.y >= wh.y) return;
  vec2 uv = (vec2(gid) + 0.5) / vec2(wh);
  vec4 c = imageLoad(src, gid);
  int r = int(max(u.radius, 1.0));
  if (REGION_PASS == 3) {
    // The copy.
  } else if (REGION_PASS == 4) {
    c = c.bgra;
  } else if (REGION_MODE == 0 && REGION_PASS == 1) {
    // Across, on the region's columns and on the rows the downward pass will read.
    float reach = float(r) / float(wh.y);
    bool band = uv.x >= u.origin.x && uv.x <= u.origin.x + u.size.x && uv.y >= u.origin.y - reach &&
                uv.y <= u.origin.y + u.size.y + reach;
    if (band) {
      vec4 sum = vec4(0.0);
      for (int dx = -r; dx <= r; dx += 2) sum += imageLoad(src, ivec2(clamp(gid.x + dx, 0, wh.x - 1), gid.y));
      c = sum / float(r + 1);
    }
  } else if (REGION_MODE == 0 && REGION_PASS == 2) {
    if (inRegion(uv)) {
      vec4 sum = vec4(0.0);
      for (int dy = -r; dy <= r; dy += 2) sum += imageLoad(across, ivec2(gid.x, clamp(gid.y + dy, 0, wh.y - 1)));
      c = sum / float(r + 1);
    }
  } else if (REGION_MODE == 1) {
    if (!inRegion(uv)) c = mix(c, u.color, u.color.a);
  } else if (REGION_MODE == 2) {
    if (inRegion(uv)) c = mix(c, u.color, u.color.a);
  } else if (REGION_MODE == 3) {
    if (inRegion(uv)) c = maskColour(uv, gid, wh);
  }
  imageStore(dst, gid, c);
}
