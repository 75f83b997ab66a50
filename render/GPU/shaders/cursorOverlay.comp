// The pointer and the click effect, drawn on the finished frame.

layout(std140, binding = 0) uniform CursorBlock {
  vec4 fillColor;
  vec4 strokeColor;
  vec4 clickColor;
  vec2 canvasSize;
  vec2 position;
  vec2 contentOrigin;
  vec2 contentSize;
  float cursorSize;
  float opacity;
  float clickRadius;
  float clickProgress;
  int style;
  int clickEffect;
  float clickOpacity;
  float pad0;
  vec2 velocity;
  float pad1;
  float pad2;
} u;

layout(binding = 0, rgba8) uniform image2D tex;

const vec2 ARROW[7] = vec2[7](vec2(0.000, 0.000), vec2(0.000, 0.720), vec2(0.190, 0.553), vec2(0.302, 0.830),
                              vec2(0.441, 0.770), vec2(0.331, 0.498), vec2(0.560, 0.498));

float sdArrow(vec2 p) {
  float d = dot(p - ARROW[0], p - ARROW[0]);
  float s = 1.0;
  for (int i = 0, j = 6; i < 7; j = i, ++i) {
    vec2 e = ARROW[j] - ARROW[i];
    vec2 w = p - ARROW[i];
    vec2 b = w - e * saturate(dot(w, e) / dot(e, e));
    d = min(d, dot(b, b));
    bvec3 c = bvec3(p.y >= ARROW[i].y, p.y < ARROW[j].y, e.x * w.y > e.y * w.x);
    if (all(c) || all(not(c))) s = -s;
  }
  return s * sqrt(d);
}

float cursorSDF(int style, vec2 px, vec2 pos, float size) {
  float d = length(px - pos);
  if (style == 0) return sdArrow((px - pos) / size) * size;
  if (style == 1) return d - size * 0.34;
  if (style == 2) return d - size * 0.30;
  if (style == 3) {
    float w = max(size * 0.09, 1.5);
    return abs(d - size * 0.34) - w * 0.5;
  }
  if (style == 4) return d - size * 0.28;
  return d - size * 0.16;
}

vec3 hueColor(float h) { return saturate(abs(fract(h + vec3(0.0, 2.0 / 3.0, 1.0 / 3.0)) * 6.0 - 3.0) - 1.0); }

void main() {
  ivec2 gid = pixelIndex();
  ivec2 size = imageSize(tex);
  if (gid.x >= size.x || gid.y >= size.y) return;
  vec2 px = vec2(gid) + 0.5;
  vec4 dst = imageLoad(tex, gid);
  vec3 colour = dst.rgb;
  float alpha = dst.a;

  if (u.clickEffect != 0 && u.clickRadius > 0.5 && u.clickOpacity > 0.001) {
    float R = u.clickRadius;
    float dist = length(px - u.position);
    vec3 tint = u.clickColor.rgb;
    float a = 0.0;
    if (u.clickEffect == 1) {
      a = (1.0 - sstep(0.0, R * 0.35, abs(dist - R))) * u.clickOpacity;
    } else if (u.clickEffect == 2) {
      a = (1.0 - sstep(R * 0.6, R, dist)) * u.clickOpacity;
    } else if (u.clickEffect == 3) {
      float w = max(R * 0.10, 1.5);
      a = (1.0 - sstep(w * 0.5, w, abs(dist - R))) * u.clickOpacity;
    } else if (u.clickEffect == 5) {
      vec2 dv = px - u.position;
      float angle = atan(dv.y, dv.x) / 6.28318530718;
      float w = max(R * 0.16, 1.5);
      float lead = abs(dist - R);
      float trail = abs(dist - R * 0.62);
      a = saturate((1.0 - sstep(0.0, w, lead)) + (1.0 - sstep(0.0, w * 0.8, trail)) * 0.65 +
                   (1.0 - sstep(0.0, R * 0.45, lead)) * 0.25) * u.clickOpacity;
      tint = mix(hueColor(angle + u.clickProgress * 0.6), vec3(1.0), 0.18);
    }
    if (u.clickEffect == 4) {
      float v = sstep(R * 0.7, R * 2.2, dist);
      colour = mix(colour, colour * 0.45, v * u.clickOpacity);
    } else {
      float strength = u.clickEffect == 5 ? a : a * u.clickColor.a;
      colour = mix(colour, tint, strength);
      alpha = max(alpha, strength);
    }
  }

  if (u.opacity > 0.001 && u.cursorSize > 0.5) {
    float S = u.cursorSize;
    vec2 P = u.position;
    if (u.style == 4) {
      float r = S * 0.28;
      float g = 1.0 - sstep(r, r * 3.4, length(px - P));
      colour = mix(colour, u.fillColor.rgb, g * 0.35 * u.opacity);
      alpha = max(alpha, g * 0.35 * u.opacity);
    } else if (u.style == 6) {
      float r = S * 2.6;
      float v = sstep(r * 0.55, r, length(px - P));
      colour = mix(colour, colour * 0.35, v * u.opacity);
    }
    float travel = length(u.velocity);
    int taps = travel > 1.5 ? int(clamp(travel / 2.0, 3.0, 16.0)) : 1;
    float sw = max(S * 0.055, 1.0);
    float fill = 0.0;
    float outline = 0.0;
    for (int i = 0; i < taps; ++i) {
      float k = taps == 1 ? 0.0 : float(i) / float(taps - 1) - 1.0;
      float shape = cursorSDF(u.style, px, P + u.velocity * k, S);
      fill += 1.0 - sstep(-1.0, 1.0, shape);
      outline += 1.0 - sstep(-1.0, 1.0, abs(shape) - sw * 0.5);
    }
    fill /= float(taps);
    outline /= float(taps);
    if (fill > 0.001) {
      colour = mix(colour, u.fillColor.rgb, fill * u.opacity * u.fillColor.a);
      alpha = max(alpha, fill * u.opacity);
    }
    if (outline > 0.001 && u.strokeColor.a > 0.001) {
      float o = outline * u.opacity * u.strokeColor.a;
      colour = mix(colour, u.strokeColor.rgb, o);
      alpha = max(alpha, o);
    }
  }
  imageStore(tex, gid, vec4(saturate(colour), saturate(alpha)));
}
