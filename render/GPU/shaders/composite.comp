// The canvas: background, drop shadow, the screen picture under the zoom camera with motion blur
// or sharpening, device frames from signed distances, inset band, border and the glass loupe.

layout(std140, binding = 0) uniform CompositeBlock {
  vec4 bgColor0;
  vec4 bgColor1;
  vec4 bgColor2;
  vec4 bgColor3;
  vec4 borderColor;
  vec4 shadowColor;
  vec4 matColor;
  vec4 frameTint;
  vec4 frameInset;
  vec2 canvasSize;
  vec2 contentOrigin;
  vec2 contentSize;
  vec2 clipOrigin;
  vec2 clipSize;
  vec2 zoomCenter;
  vec2 blurVector;
  vec2 bgParam;
  float cornerRadius;
  float borderWidth;
  float shadowRadius;
  float shadowOffsetY;
  float zoomScale;
  float blurStrength;
  float time;
  float frameRadius;
  int bgMode;
  int frameMode;
  int blurTaps;
  float shadowOpacity;
  vec2 loupeCenter;
  float loupeRadius;
  float loupeMag;
  float loupePresence;
  float sharpen;
  float innerRadius;
  float pad1;
  vec2 cropOrigin;
  vec2 cropSize;
} u;

// A program made for one kind of frame fixes these when it is compiled, and then holds only the
// paths that frame takes; the general program decides them from the record. RECORDING_ONLY is for
// pixels clear of the picture's edges, border, frame and island, where the recording alone shows;
// WITHOUT_RECORDING for pixels the recording never reaches (background, shadow and frame).
#ifndef BG_MODE
#define BG_MODE u.bgMode
#endif
#ifndef FRAME_MODE
#define FRAME_MODE u.frameMode
#endif
#ifndef HAS_SHADOW
#define HAS_SHADOW (u.shadowRadius > 0.5 && u.shadowOpacity > 0.001)
#endif
#ifndef HAS_BORDER
#define HAS_BORDER (u.borderWidth > 0.05)
#endif
#ifndef HAS_MOTION_BLUR
#define HAS_MOTION_BLUR (u.blurStrength > 0.001 && u.blurTaps > 1)
#endif
#ifndef HAS_LOUPE
#define HAS_LOUPE (u.loupeRadius > 0.5 && u.loupePresence > 0.001)
#endif
#ifndef BLUR_TAPS
#define BLUR_TAPS u.blurTaps
#endif
#ifndef MAY_SHARPEN
#define MAY_SHARPEN true
#endif
#ifndef RECORDING_ONLY
#define RECORDING_ONLY false
#endif
#ifndef WITHOUT_RECORDING
#define WITHOUT_RECORDING false
#endif
// COPIES_KEPT: the pass copies the renderer's kept picture of the surround (keptTex) as it is.
#ifndef COPIES_KEPT
#define COPIES_KEPT false
#endif
// EXACT_FETCH: the picture maps onto the canvas pixel for pixel (no scaling, whole-pixel offset),
// so the interior reads each texel as it is, without filtering.
#ifndef EXACT_FETCH
#define EXACT_FETCH false
#endif

// The screen picture: BGRA, or (SCREEN_PLANES) the decoder's Y'CbCr 4:2:0 planes, Y' in screenTex
// and the chroma at half size, converted here as they are read.
layout(binding = 0) uniform sampler2D screenTex;
layout(binding = 1, rgba8) uniform writeonly image2D outTex;
layout(binding = 2) uniform sampler2D bgTex;
layout(binding = 5) uniform sampler2D keptTex;

// A pass runs over up to eight rectangles in one dispatch (the bands around the picture's
// interior), their work groups one after another in rows: `parts` holds each one's x, y, width
// and height in pixels, an empty one none. The pixel of this thread, (-1, -1) for threads past
// the parts.
layout(location = 16) uniform int parts[32];
// Where each part's work groups start in the dispatch's count (past every group for an empty
// one; the ninth where the groups end), and how many of them there are across it.
layout(location = 48) uniform int partStart[9];
layout(location = 57) uniform int partAcross[8];
// The part of a work group is the last that starts at or before it. The renderer works out where
// each starts and how many groups lie across it, so that no thread divides by a part's width:
// integer division runs lane by lane on a software rasteriser. The quotient left is small enough
// for floats to give it exactly.
ivec2 partPixel() {
  int group = int(gl_WorkGroupID.y * gl_NumWorkGroups.x + gl_WorkGroupID.x);
  if (group >= partStart[8]) return ivec2(-1);
  int part = 0;
  for (int i = 1; i < 8; ++i) part = group >= partStart[i] ? i : part;
  ivec4 r = ivec4(parts[4 * part], parts[4 * part + 1], parts[4 * part + 2], parts[4 * part + 3]);
  int across = partAcross[part];
  int within = group - partStart[part];
  int row = int((float(within) + 0.5) / float(across));
  ivec2 p = r.xy + ivec2(within - row * across, row) * ivec2(LOCAL_X, LOCAL_Y) + ivec2(gl_LocalInvocationID.xy);
  return all(lessThan(p, r.xy + r.zw)) ? p : ivec2(-1);
}

#ifdef SCREEN_PLANES
layout(binding = 3) uniform sampler2D screenCb;
layout(binding = 4) uniform sampler2D screenCr;
// R', G', B' = dot(row.xyz, (Y', Cb, Cr)) + row.w.
layout(location = 3) uniform vec4 toRed;
layout(location = 4) uniform vec4 toGreen;
layout(location = 5) uniform vec4 toBlue;

// One texel converted and stored as the BGRA picture would hold it: chroma shared by each 2 × 2
// block, every component clamped and rounded to a byte.
vec3 screenTexel(ivec2 p) {
  vec3 v = vec3(texelFetch(screenTex, p, 0).r, texelFetch(screenCb, p >> 1, 0).r, texelFetch(screenCr, p >> 1, 0).r);
  return floor(yCbCrToRGB(v, toRed, toGreen, toBlue) * 255.0 + 0.5) / 255.0;
}

vec3 convertedTexel(float luma, float cb, float cr) {
  return floor(yCbCrToRGB(vec3(luma, cb, cr), toRed, toGreen, toBlue) * 255.0 + 0.5) / 255.0;
}

// Bilinear between the four converted texels around `uv`, clamped to the edge as the sampler is.
// Each plane's texels come in one gather (a point on the corner between two texels can only
// gather those two); a luma texel's chroma is the left or right, upper or lower of the chroma
// gathered, as its column and row fall.
vec3 screenAt(vec2 uv) {
  ivec2 size = textureSize(screenTex, 0);
  vec2 p = uv * vec2(size) - 0.5;
  vec2 f = fract(p);
  ivec2 i = ivec2(floor(p));
  ivec2 hi = size - 1;
  ivec2 a = clamp(i, ivec2(0), hi), b = clamp(i + 1, ivec2(0), hi);
  // Gathered in the order bottom-left, bottom-right, top-right, top-left (top is row a.y).
  vec4 luma = textureGather(screenTex, (vec2(i) + 1.0) / vec2(size), 0);
  ivec2 ca = a >> 1;
  bvec2 next = notEqual(b >> 1, ca);
  vec2 chromaAt = (vec2(ca) + 1.0) / vec2(textureSize(screenCb, 0));
  vec4 cb = textureGather(screenCb, chromaAt, 0), cr = textureGather(screenCr, chromaAt, 0);
  // The chroma of the top-right, bottom-left and bottom-right luma texels.
  vec3 cbOf = vec3(next.x ? cb.z : cb.w, next.y ? cb.x : cb.w, next.y ? (next.x ? cb.y : cb.x) : (next.x ? cb.z : cb.w));
  vec3 crOf = vec3(next.x ? cr.z : cr.w, next.y ? cr.x : cr.w, next.y ? (next.x ? cr.y : cr.x) : (next.x ? cr.z : cr.w));
  vec3 top = mix(convertedTexel(luma.w, cb.w, cr.w), convertedTexel(luma.z, cbOf.x, crOf.x), f.x);
  vec3 bottom = mix(convertedTexel(luma.x, cbOf.y, crOf.y), convertedTexel(luma.y, cbOf.z, crOf.z), f.x);
  return mix(top, bottom, f.y);
}
vec3 screenTexelAt(vec2 uv) {
  ivec2 size = textureSize(screenTex, 0);
  return screenTexel(clamp(ivec2(floor(uv * vec2(size))), ivec2(0), size - 1));
}
#else
vec3 screenTexel(ivec2 p) { return texelFetch(screenTex, p, 0).rgb; }
vec3 screenAt(vec2 uv) { return textureLod(screenTex, uv, 0.0).rgb; }
vec3 screenTexelAt(vec2 uv) {
  ivec2 size = textureSize(screenTex, 0);
  return texelFetch(screenTex, clamp(ivec2(floor(uv * vec2(size))), ivec2(0), size - 1), 0).rgb;
}
#endif

vec2 cropToTexture(vec2 l) { return u.cropOrigin + saturate(l) * u.cropSize; }

// The sharpening filters five bilinear reads, the point and one texel above, below, right and left
// of it, all in the same place within their cells; they take twelve texels around the point's
// cell, read once and filtered here. `SHARP_TAPS` gives them from the cell's top-left texel: rows
// -1…2 of its two columns, then rows 0 and 1 of the columns left and right of it.
const ivec2 SHARP_TAPS[12] = ivec2[12](ivec2(0, -1), ivec2(1, -1), ivec2(0, 0), ivec2(1, 0), ivec2(0, 1), ivec2(1, 1),
                                       ivec2(0, 2), ivec2(1, 2), ivec2(-1, 0), ivec2(-1, 1), ivec2(2, 0), ivec2(2, 1));

// A column of cells read across at `fx`: the cell's two columns on rows -1…2 (`middle`), and the
// pairs left and right of it on rows 0 and 1.
struct SharpRows {
  vec3 middle[4];
  vec3 west[2];
  vec3 east[2];
};

SharpRows sharpRows(vec3 t[12], float fx) {
  SharpRows r;
  for (int k = 0; k < 4; ++k) r.middle[k] = mix(t[2 * k], t[2 * k + 1], fx);
  r.west[0] = mix(t[8], t[2], fx);
  r.west[1] = mix(t[9], t[4], fx);
  r.east[0] = mix(t[3], t[10], fx);
  r.east[1] = mix(t[5], t[11], fx);
  return r;
}

vec3 sharpenedFrom(SharpRows r, float fy, float amount) {
  vec3 c = mix(r.middle[1], r.middle[2], fy);
  vec3 n = mix(r.middle[0], r.middle[1], fy);
  vec3 s = mix(r.middle[2], r.middle[3], fy);
  vec3 w = mix(r.west[0], r.west[1], fy);
  vec3 e = mix(r.east[0], r.east[1], fy);
  vec3 lo = min(c, min(min(n, s), min(e, w)));
  vec3 hi = max(c, max(max(n, s), max(e, w)));
  return clamp(c + (c - (n + s + e + w) * 0.25) * amount, lo, hi);
}

// Where `uv` falls among the texels: its cell's top-left texel and its place within the cell.
void sharpCell(vec2 uv, out ivec2 cell, out vec2 f) {
  vec2 p = uv * vec2(textureSize(screenTex, 0)) - 0.5;
  cell = ivec2(floor(p));
  f = fract(p);
}

vec3 sampleSharp(vec2 uv, float amount) {
  if (amount <= 0.001) return screenAt(uv);
  ivec2 cell;
  vec2 f;
  sharpCell(uv, cell, f);
  ivec2 hi = textureSize(screenTex, 0) - 1;
  vec3 t[12];
  for (int k = 0; k < 12; ++k) t[k] = screenTexel(clamp(cell + SHARP_TAPS[k], ivec2(0), hi));
  return sharpenedFrom(sharpRows(t, f.x), f.y, amount);
}

float sharpenAmount(float up, float strength) { return saturate((up - 1.0) * 0.6) * 1.1 * strength; }

float loupeMagnification(float r, float m) { return mix(m, 1.0, sstep(LOUPE_FLAT, 1.0, r)); }

vec2 aspectFillUV(vec2 uv, vec2 canvas, vec2 image) {
  float a = canvas.x / max(canvas.y, 1.0);
  float b = image.x / max(image.y, 1.0);
  if (b > a) {
    uv.x = (uv.x - 0.5) * (a / b) + 0.5;
  } else {
    uv.y = (uv.y - 0.5) * (b / a) + 0.5;
  }
  return uv;
}

// The background's four colours in linear light (bgColor0…3 through srgbToLinear), worked out
// once per frame by the renderer: every gradient mixes them, and the conversion costs more than
// the rest of a background pixel.
layout(location = 12) uniform vec4 bgLight[4];

// Gradients mix in linear light; a mix of mixes stays there, where converting each step back to
// sRGB and again to linear light would change nothing but the rounding.
vec3 backgroundColor(vec2 uv) {
  vec3 c0 = u.bgColor0.rgb;
  if (BG_MODE == 0) return c0;
  if (BG_MODE == 1) return linearToSrgb(mix(bgLight[0].rgb, bgLight[1].rgb, saturate(dot(uv - 0.5, u.bgParam) + 0.5)));
  if (BG_MODE == 2) {
    float aspect = u.canvasSize.x / max(u.canvasSize.y, 1.0);
    vec2 d = (uv - u.bgParam) * vec2(aspect, 1.0);
    return linearToSrgb(mix(bgLight[0].rgb, bgLight[1].rgb, saturate(length(d) * 1.35)));
  }
  if (BG_MODE == 3) {
    float n = valueNoise(uv * 3.0 + u.time * 0.02);
    vec2 w = saturate(uv + (n - 0.5) * 0.22);
    vec3 top = mix(bgLight[0].rgb, bgLight[1].rgb, w.x);
    vec3 bottom = mix(bgLight[2].rgb, bgLight[3].rgb, w.x);
    return linearToSrgb(mix(top, bottom, w.y));
  }
  if (BG_MODE == 4) {
    float t = u.time * u.bgParam.x;
    float band = sin((uv.x * 2.4 + t) * 2.0) * 0.5 + 0.5;
    float band2 = sin((uv.y * 1.7 - t * 1.3) * 2.0) * 0.5 + 0.5;
    vec3 c = linearToSrgb(mix(mix(bgLight[0].rgb, bgLight[1].rgb, band), bgLight[2].rgb, band2 * 0.55));
    return saturate(c + valueNoise(uv * 6.0 + t) * 0.035);
  }
  return vec3(0.0);
}

bool hasBackgroundImage() { return textureSize(bgTex, 0).x > 1; }

vec3 backgroundAt(vec2 uv) {
  if (BG_MODE == 6 && hasBackgroundImage()) {
    return textureLod(bgTex, saturate(aspectFillUV(uv, u.canvasSize, vec2(textureSize(bgTex, 0)))), 0.0).rgb;
  }
  return backgroundColor(uv);
}

vec3 tinted(vec3 c, float ref) {
  if (u.frameTint.a <= 0.001) return c;
  float l = dot(c, vec3(0.2126, 0.7152, 0.0722));
  return mix(c, saturate(u.frameTint.rgb * (l / max(ref, 0.001))), u.frameTint.a);
}

vec4 frameColor(vec2 px) {
  float contentTop = u.contentOrigin.y;
  float contentBottom = u.contentOrigin.y + u.contentSize.y;
  vec2 fullOrigin = u.clipOrigin;
  vec2 fullSize = u.clipSize;
  vec2 fullCentre = fullOrigin + fullSize * 0.5;
  int mode = FRAME_MODE;
  if (mode == 7) return u.matColor;
  if (mode == 1 || mode == 2) {
    bool dark = mode == 2;
    vec3 c = dark ? vec3(0.145, 0.153, 0.176) : vec3(0.925, 0.925, 0.933);
    float bar = u.frameInset.y;
    float cy = fullOrigin.y + bar * 0.5;
    float r = bar * 0.14;
    float x = fullOrigin.x + bar * 0.55;
    vec3 lights[3] = vec3[3](vec3(1.0, 0.373, 0.341), vec3(1.0, 0.741, 0.180), vec3(0.157, 0.784, 0.251));
    for (int i = 0; i < 3; ++i) {
      vec2 centre = vec2(x + float(i) * r * 3.1, cy);
      c = mix(c, lights[i], disc(length(px - centre) - r));
    }
    float h = bar * 0.46;
    float pill = sdRoundedBox(px - vec2(fullCentre.x, cy), vec2(fullSize.x * 0.26, h * 0.5), h * 0.5);
    c = mix(c, dark ? vec3(0.086, 0.094, 0.110) : vec3(1.0), disc(pill));
    return vec4(c, 1.0);
  }
  if (mode == 3) {
    vec3 c = vec3(0.118, 0.122, 0.133);
    if (px.y > contentBottom) {
      float base = u.frameInset.w;
      float t = saturate((px.y - contentBottom) / max(base, 1.0));
      c = tinted(mix(vec3(0.180, 0.188, 0.200), vec3(0.128, 0.134, 0.145), t), 0.185);
      float lip = sdRoundedBox(px - vec2(fullCentre.x, contentBottom), vec2(fullSize.x * 0.055, base * 0.30), base * 0.30 * 0.7);
      c = mix(c, vec3(0.085, 0.089, 0.098), 1.0 - sstep(-1.0, 1.5, lip));
    } else if (px.y < contentTop) {
      float n = u.frameInset.y * 0.78;
      float notch = sdRoundedBox(px - vec2(fullCentre.x, contentTop - n * 0.5), vec2(fullSize.x * 0.055, n * 0.5), n * 0.35);
      c = mix(c, vec3(0.035, 0.037, 0.042), disc(notch));
    }
    return vec4(c, 1.0);
  }
  if (mode == 4) {
    if (px.y > contentBottom) {
      float chin = u.frameInset.w;
      float below = px.y - contentBottom;
      float standTop = chin * 0.42;
      if (below > standTop) {
        float k = saturate((below - standTop) / max(chin - standTop, 1.0));
        float halfWidth = mix(fullSize.x * 0.085, fullSize.x * 0.22, k * k);
        float coverage = 1.0 - sstep(-1.0, 1.0, abs(px.x - fullCentre.x) - halfWidth);
        if (coverage <= 0.001) return vec4(0.0);
        return vec4(tinted(mix(vec3(0.735, 0.743, 0.760), vec3(0.606, 0.614, 0.632), k), 0.742), coverage);
      }
      return vec4(tinted(vec3(0.812, 0.820, 0.836), 0.819), 1.0);
    }
    return vec4(0.118, 0.122, 0.133, 1.0);
  }
  if (mode == 5 || mode == 6) {
    vec3 bezel = vec3(0.055, 0.058, 0.066);
    if (u.frameTint.a > 0.001) {
      float rim = max(u.frameInset.x * 0.3, 2.0);
      float od = sdRoundedBox(px - fullCentre, fullSize * 0.5, u.frameRadius);
      float onRim = sstep(-rim - 1.0, -rim + 1.0, od);
      float lit = 1.0 + 0.10 * (1.0 - saturate((px.y - fullOrigin.y) / max(fullSize.y, 1.0)));
      vec3 edge = saturate(mix(bezel, u.frameTint.rgb * lit, u.frameTint.a));
      bezel = mix(bezel, edge, onRim);
    }
    if (mode == 6 && px.y < contentTop) {
      vec2 camera = vec2(fullCentre.x, contentTop - u.frameInset.y * 0.5);
      bezel = mix(bezel, vec3(0.020, 0.022, 0.030), disc(length(px - camera) - u.frameInset.y * 0.16));
    }
    return vec4(bezel, 1.0);
  }
  return vec4(0.09, 0.09, 0.10, 1.0);
}

float upscale() {
  return u.zoomScale * u.contentSize.x / max(float(textureSize(screenTex, 0).x) * u.cropSize.x, 1.0);
}

vec2 sourcePoint(vec2 px) {
  vec2 local = (px - u.contentOrigin) / u.contentSize;
  return u.zoomCenter + (local - 0.5) / max(u.zoomScale, 0.0001);
}

vec3 recordingAt(vec2 px, float amount) { return sampleSharp(cropToTexture(sourcePoint(px)), amount); }

// The recording at canvas point px under the zoom camera, with motion blur or sharpening.
vec3 recordingLayer(vec2 px) {
  vec2 s = sourcePoint(px);
  if (HAS_MOTION_BLUR) {
    int n = min(BLUR_TAPS, 16);
    vec3 sum = vec3(0.0);
    float total = 0.0;
    for (int i = 0; i < n; ++i) {
      float k = float(i) / float(n - 1) - 0.5;
      float w = 1.0 - abs(k) * 1.2;
      sum += screenAt(cropToTexture(s + u.blurVector * k / max(u.zoomScale, 0.0001))) * w;
      total += w;
    }
    return sum / max(total, 0.0001);
  }
  // Beyond the picture's edge the point is held on the edge of the crop, which falls between
  // texels: only points within it are texel centres.
  bool onTexel = EXACT_FETCH && s == saturate(s);
  return onTexel       ? screenTexelAt(cropToTexture(s))
         : MAY_SHARPEN ? sampleSharp(cropToTexture(s), sharpenAmount(upscale(), u.sharpen))
                       : screenAt(cropToTexture(s));
}

// Where the picture maps pixel for pixel, how many texels its texel for canvas pixel (0, 0) lies
// right of and below it: the whole-number offset of the mapping.
ivec2 texelShift() {
  vec2 texels = vec2(textureSize(screenTex, 0));
  vec2 b = texels * (u.cropOrigin + u.cropSize * (u.zoomCenter - 0.5 / max(u.zoomScale, 0.0001))) - u.contentOrigin;
  return ivec2(round(b));
}

// The recording where it alone shows, by the cheapest read the mapping allows: the texel itself
// where it maps pixel for pixel (the renderer has checked that every pixel of the pass lands on
// one), else as recordingLayer reads it.
vec3 recordingOnlyAt(ivec2 gid, vec2 px) {
  if (EXACT_FETCH) return screenTexel(clamp(gid + texelShift(), ivec2(0), textureSize(screenTex, 0) - 1));
  return recordingLayer(px);
}

// The glass loupe over the finished pixel: its contact shadow, the magnified picture and its rim.
void drawLoupe(vec2 px, inout vec3 colour, inout float alpha) {
  float R = u.loupeRadius;
  vec2 v = px - u.loupeCenter;
  float dist = length(v);
  float rn = dist / R;
  float presence = sstep(0.0, 0.45, u.loupePresence);
  float sdist = length(px - (u.loupeCenter + vec2(0.0, R * 0.07))) / R;
  if (sdist > 0.92 && sdist < 1.35 && rn > 1.0) {
    float sh = (1.0 - sstep(0.96, 1.32, sdist)) * 0.42 * presence;
    colour = mix(colour, vec3(0.0), sh);
    alpha = max(alpha, sh);
  }
  if (rn < 1.0 + 1.5 / R) {
    bool rimBand = rn > LOUPE_FLAT;
    int n = rimBand ? 4 : 1;
    float amount = rimBand ? 0.0 : sharpenAmount(upscale() * loupeMagnification(rn, u.loupeMag), u.sharpen);
    float f = sstep(0.86, 1.0, rn) * 0.006 * (u.loupeMag - 1.0);
    vec2 e = dist > 0.001 ? v / dist : vec2(0.0);
    vec3 sums = vec3(0.0);
    for (int j = 0; j < n; ++j) {
      float jitter = n == 1 ? 0.0 : (float(j) + 0.5) / float(n) - 0.5;
      vec2 a = v + e * jitter;
      float mb = loupeMagnification(length(a) / R, u.loupeMag);
      for (int c = 0; c < 3; ++c) {
        float mc = mb * (1.0 + float(c - 1) * f);
        vec2 q = u.loupeCenter + a / max(mc, 0.0001);
        bool inClip = q.x >= u.clipOrigin.x && q.y >= u.clipOrigin.y && q.x <= u.clipOrigin.x + u.clipSize.x &&
                      q.y <= u.clipOrigin.y + u.clipSize.y;
        vec3 sampleColour = inClip ? recordingAt(q, amount) : backgroundAt(q / u.canvasSize);
        sums[c] += sampleColour[c];
      }
    }
    vec3 lens = sums / float(n);
    lens *= 1.0 - sstep(0.55, 1.0, rn) * 0.10;
    vec2 nv = v / R;
    float spot = 1.0 - sstep(0.0, 0.55, length(nv - vec2(-0.38, -0.46)));
    lens = mix(lens, vec3(1.0), spot * spot * 0.22);
    float rl = sstep(0.86, 0.97, rn) * (1.0 - sstep(0.97, 1.0, rn));
    float facing = saturate(dot(normalize(nv + 0.00001), normalize(vec2(-0.6, -0.8))));
    lens = mix(lens, vec3(1.0), rl * facing * 0.55);
    float ring = 1.0 - sstep(0.6, 1.8, abs(rn - 0.995) * R);
    lens = mix(lens, vec3(1.0), ring * 0.65);
    float line = 1.0 - sstep(0.0, 1.4, abs(dist - R - 1.2));
    lens = mix(lens, vec3(0.0), line * 0.25);
    float coverage = (1.0 - sstep(R - 1.0, R + 1.0, dist)) * presence;
    float total = max(coverage, line * 0.25 * presence);
    colour = mix(colour, lens, total);
    alpha = max(alpha, total);
  }
}

// One pixel of the canvas, straight R'G'B' and coverage.
vec4 canvasPixel(ivec2 gid) {
  vec2 px = vec2(gid) + 0.5;
  vec2 uv = px / u.canvasSize;

  if (RECORDING_ONLY) {
    vec3 colour = recordingOnlyAt(gid, px);
    float alpha = 1.0;
    if (HAS_LOUPE) drawLoupe(px, colour, alpha);
    return vec4(saturate(colour), saturate(alpha));
  }

  vec2 C = u.clipOrigin + u.clipSize * 0.5;
  vec2 H = u.clipSize * 0.5;
  float outer = FRAME_MODE == 0 ? u.cornerRadius : max(u.frameRadius, u.cornerRadius);
  float radius = min(outer, min(H.x, H.y));

  // The screen picture (or its frame) first: where it covers the pixel fully, the background and
  // the shadow under it are never seen and are not worked out.
  float d = sdRoundedBox(px - C, H, radius);
  float inside = 1.0 - sstep(-1.0, 1.0, d);
  vec3 layer = vec3(0.0);
  if (inside > 0.001) {
    bool outsideContent = px.x < u.contentOrigin.x || px.y < u.contentOrigin.y ||
                          px.x > u.contentOrigin.x + u.contentSize.x || px.y > u.contentOrigin.y + u.contentSize.y;
    if (FRAME_MODE != 0 && outsideContent) {
      vec4 f = frameColor(px);
      layer = f.rgb;
      inside *= f.a;
    } else if (!WITHOUT_RECORDING) {
      layer = recordingLayer(px);
      if (FRAME_MODE == 7) {
        vec2 cc = u.contentOrigin + u.contentSize * 0.5;
        float di = sdRoundedBox(px - cc, u.contentSize * 0.5, min(u.innerRadius, min(u.contentSize.x, u.contentSize.y) * 0.5));
        float band = sstep(-1.0, 1.0, di);
        layer = mix(layer, u.matColor.rgb, band);
        inside *= mix(1.0, u.matColor.a, band);
      }
    }
    if (FRAME_MODE == 5) {
      float i = u.frameInset.y * 0.62;
      vec2 island = vec2(u.contentOrigin.x + u.contentSize.x * 0.5, u.contentOrigin.y + i * 0.95);
      layer = mix(layer, vec3(0.02, 0.02, 0.025), disc(sdRoundedBox(px - island, vec2(u.contentSize.x * 0.115, i * 0.5), i * 0.5)));
    }
    if (HAS_BORDER) {
      float b = (1.0 - sstep(-1.0, 1.0, abs(d) - u.borderWidth * 0.5)) * u.borderColor.a;
      layer = mix(layer, u.borderColor.rgb, b);
    }
  }

  vec3 colour = vec3(0.0);
  float alpha = 0.0;
  if (inside < 1.0) {
    if (BG_MODE == 5) {
      colour = vec3(0.0);
      alpha = 0.0;
    } else if (BG_MODE == 6 && hasBackgroundImage()) {
      colour = textureLod(bgTex, saturate(aspectFillUV(uv, u.canvasSize, vec2(textureSize(bgTex, 0)))), 0.0).rgb;
      alpha = 1.0;
    } else {
      colour = backgroundColor(uv);
      alpha = 1.0;
      if (BG_MODE >= 1 && BG_MODE <= 4) colour += (hash21(px) - 0.5) / 255.0;
    }

    if (HAS_SHADOW) {
      float s = FRAME_MODE == 4 ? u.frameInset.w * 0.58 : 0.0;
      vec2 sh = vec2(H.x, H.y - s * 0.5);
      vec2 sc = C + vec2(0.0, u.shadowOffsetY - s * 0.5);
      float sd = sdRoundedBox(px - sc, sh, radius);
      float a = 1.0 - sstep(-u.shadowRadius * 0.25, u.shadowRadius, sd);
      a = a * a * u.shadowOpacity;
      colour = mix(colour, u.shadowColor.rgb, a);
      alpha = max(alpha, a);
    }
  }
  if (inside > 0.001) {
    colour = mix(colour, layer, inside);
    alpha = max(alpha, inside);
  }

  if (HAS_LOUPE) drawLoupe(px, colour, alpha);

  return vec4(saturate(colour), saturate(alpha));
}

#ifdef OUTPUT_PLANES
// Where the recording alone shows and is sharpened on a picture magnified along both axes (the
// renderer has checked), a thread's block is worked out of one neighbourhood of texels read once:
// the rows and columns from one texel before its first pixel's cell to three after it. Every pixel
// of the block then has its cell at most one texel right of and below that one, and so its twelve
// texels in there; each is filtered exactly as sampleSharp filters it.
#ifndef SHARPENS_BY_BLOCK
#define SHARPENS_BY_BLOCK false
#endif

SharpRows sharpRowsOf(vec3 m0, vec3 m1, vec3 m2, vec3 m3, vec3 w0, vec3 w1, vec3 e0, vec3 e1) {
  SharpRows r;
  r.middle[0] = m0;
  r.middle[1] = m1;
  r.middle[2] = m2;
  r.middle[3] = m3;
  r.west[0] = w0;
  r.west[1] = w1;
  r.east[0] = e0;
  r.east[1] = e1;
  return r;
}

// Written out in full, without a way back to the pixel's own reads: a software rasteriser runs
// both sides of a branch its threads take apart.
void sharpenedBlock(ivec2 origin, ivec2 size, out vec3 colours[PLANES_PIXELS]) {
  float amount = sharpenAmount(upscale(), u.sharpen);
  // The first and last pixels' cells: the others share their column's with one of them and their
  // row's with one of them, the place across depending on the column alone and down on the row.
  ivec2 first, last;
  vec2 f0, f1;
  sharpCell(cropToTexture(sourcePoint(vec2(origin) + 0.5)), first, f0);
  sharpCell(cropToTexture(sourcePoint(vec2(min(origin + PLANES_BLOCK - 1, size - 1)) + 0.5)), last, f1);
  ivec2 d = last - first;
  ivec2 hi = textureSize(screenTex, 0) - 1;
#define SHARP_NEAR(x, y) screenTexel(clamp(first + ivec2(x, y), ivec2(0), hi))
  // Texels by row from -1 (a) to 3 (e), columns -1 (w) to 3.
  vec3 a0 = SHARP_NEAR(0, -1), a1 = SHARP_NEAR(1, -1), a2 = SHARP_NEAR(2, -1);
  vec3 bw = SHARP_NEAR(-1, 0), b0 = SHARP_NEAR(0, 0), b1 = SHARP_NEAR(1, 0), b2 = SHARP_NEAR(2, 0), b3 = SHARP_NEAR(3, 0);
  vec3 cw = SHARP_NEAR(-1, 1), c0 = SHARP_NEAR(0, 1), c1 = SHARP_NEAR(1, 1), c2 = SHARP_NEAR(2, 1), c3 = SHARP_NEAR(3, 1);
  vec3 dw = SHARP_NEAR(-1, 2), d0 = SHARP_NEAR(0, 2), d1 = SHARP_NEAR(1, 2), d2 = SHARP_NEAR(2, 2), d3 = SHARP_NEAR(3, 2);
  vec3 e0 = SHARP_NEAR(0, 3), e1 = SHARP_NEAR(1, 3), e2 = SHARP_NEAR(2, 3);
#undef SHARP_NEAR
  // The first column read across at its place: the middle pair on rows -1…3, the pairs left and
  // right of it on rows 0…2.
  float fx = f0.x;
  vec3 ma = mix(a0, a1, fx), mb = mix(b0, b1, fx), mc = mix(c0, c1, fx), md = mix(d0, d1, fx), me = mix(e0, e1, fx);
  vec3 wb = mix(bw, b0, fx), wc = mix(cw, c0, fx), wd = mix(dw, d0, fx);
  vec3 eb = mix(b1, b2, fx), ec = mix(c1, c2, fx), ed = mix(d1, d2, fx);
  bool down = d.y == 1;
  colours[0] = sharpenedFrom(sharpRowsOf(ma, mb, mc, md, wb, wc, eb, ec), f0.y, amount);
#ifndef PLANES_422_10
  colours[2] = sharpenedFrom(sharpRowsOf(down ? mb : ma, down ? mc : mb, down ? md : mc, down ? me : md, down ? wc : wb,
                                         down ? wd : wc, down ? ec : eb, down ? ed : ec),
                             f1.y, amount);
#endif
  // The second column, its cells one texel further right or not.
  bool right = d.x == 1;
  fx = f1.x;
  ma = mix(right ? a1 : a0, right ? a2 : a1, fx);
  mb = mix(right ? b1 : b0, right ? b2 : b1, fx);
  mc = mix(right ? c1 : c0, right ? c2 : c1, fx);
  md = mix(right ? d1 : d0, right ? d2 : d1, fx);
  me = mix(right ? e1 : e0, right ? e2 : e1, fx);
  wb = mix(right ? b0 : bw, right ? b1 : b0, fx);
  wc = mix(right ? c0 : cw, right ? c1 : c0, fx);
  wd = mix(right ? d0 : dw, right ? d1 : d0, fx);
  eb = mix(right ? b2 : b1, right ? b3 : b2, fx);
  ec = mix(right ? c2 : c1, right ? c3 : c2, fx);
  ed = mix(right ? d2 : d1, right ? d3 : d2, fx);
  colours[1] = sharpenedFrom(sharpRowsOf(ma, mb, mc, md, wb, wc, eb, ec), f0.y, amount);
#ifndef PLANES_422_10
  colours[3] = sharpenedFrom(sharpRowsOf(down ? mb : ma, down ? mc : mb, down ? md : mc, down ? me : md, down ? wc : wb,
                                         down ? wd : wc, down ? ec : eb, down ? ed : ec),
                             f1.y, amount);
#endif
}

// The encoder's planes written here, a block of pixels a thread (alpha, which no encoder takes,
// left out).
void main() {
  ivec2 origin;
  if (RECORDING_ONLY) {
    origin = planesBlockOrigin();
    if (!planesBlockInArea(origin)) return;
  } else {
    // The other passes run over several rectangles at once, their parts counted in blocks.
    ivec2 b = partPixel();
    if (b.x < 0) return;
    origin = b * PLANES_BLOCK;
  }
  ivec2 size = planesSize();
  if (origin.x >= size.x || origin.y >= size.y) return;
  vec3 colours[PLANES_PIXELS];
  if (SHARPENS_BY_BLOCK) {
    sharpenedBlock(origin, size, colours);
  } else {
    for (int i = 0; i < PLANES_PIXELS; ++i) {
      ivec2 p = min(origin + planesPixelOffset(i), size - 1);
      colours[i] = COPIES_KEPT ? texelFetch(keptTex, p, 0).rgb : canvasPixel(p).rgb;
    }
  }
  storePlanesBlock(origin, colours);
}
#else
void main() {
  // The interior is one rectangle a pass, cheap enough a pixel that finding the rectangle of a
  // thread would cost as much again.
  ivec2 gid = RECORDING_ONLY ? pixelIndex() : partPixel();
  ivec2 size = imageSize(outTex);
  if (gid.x < 0 || gid.x >= size.x || gid.y >= size.y) return;
  if (COPIES_KEPT) {
    imageStore(outTex, gid, texelFetch(keptTex, gid, 0));
    return;
  }
  imageStore(outTex, gid, canvasPixel(gid));
}
#endif
