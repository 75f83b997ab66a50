// The camera bubble, pane or cut-out person, graded and sharpened, over the composite.

layout(std140, binding = 0) uniform CameraBlock {
  vec4 borderColor;
  vec2 canvasSize;
  vec2 center;
  vec2 halfSize;
  float cornerRadius;
  float borderWidth;
  float shadowOpacity;
  float opacity;
  int mirrored;
  float pad0;
  float pad1;
  float pad2;
  vec2 cropOrigin;
  vec2 cropSize;
  int useMatte;
  float pad3;
  float pad4;
  float pad5;
  vec4 grade0;
  vec4 grade1;
  float lookStrength;
  float sharpen;
  int useLUT;
  float pad6;
} u;

layout(binding = 0) uniform sampler2D camTex;
layout(binding = 1, rgba8) uniform image2D tex;
layout(binding = 2) uniform sampler2D matteTex;
layout(binding = 3) uniform sampler3D lutTex;

vec3 gradeCamera(vec3 col, vec2 local) {
  if (u.lookStrength <= 0.001) return col;
  vec3 lin = srgbToLinear(saturate(col)) * exp2(u.grade0.x);
  float T = u.grade0.w;
  float N = u.grade1.x;
  lin *= vec3(1.0 + T * 0.50 + N * 0.12, 1.0 - N * 0.22, 1.0 - T * 0.50 + N * 0.12);
  vec3 g = linearToSrgb(saturate(lin));
  g = (g - 0.5) * u.grade0.y + 0.5;
  g = g + u.grade1.y * (1.0 - g);
  float luma = dot(g, vec3(0.2126, 0.7152, 0.0722));
  g = mix(vec3(luma), g, u.grade0.z);
  if (u.grade1.w > 0.001) {
    g += mix(vec3(-0.04, 0.02, 0.06), vec3(0.06, 0.02, -0.05), sstep(0.2, 0.8, luma)) * u.grade1.w;
  }
  if (u.grade1.z > 0.001) {
    float v = sstep(0.35, 0.95, length(local - 0.5) * 1.414);
    g *= 1.0 - v * u.grade1.z * 0.6;
  }
  if (u.useLUT != 0) {
    float n = float(textureSize(lutTex, 0).x);
    g = textureLod(lutTex, (saturate(g) * (n - 1.0) + 0.5) / n, 0.0).rgb;
  }
  return mix(col, saturate(g), u.lookStrength);
}

vec3 sampleCamera(vec2 uv, float amount, float spread) {
  vec3 c = textureLod(camTex, uv, 0.0).rgb;
  if (amount <= 0.001) return c;
  vec2 t = max(3.0, spread * 2.0) / vec2(textureSize(camTex, 0));
  vec3 n = textureLod(camTex, uv - vec2(0.0, t.y), 0.0).rgb;
  vec3 s = textureLod(camTex, uv + vec2(0.0, t.y), 0.0).rgb;
  vec3 e = textureLod(camTex, uv + vec2(t.x, 0.0), 0.0).rgb;
  vec3 w = textureLod(camTex, uv - vec2(t.x, 0.0), 0.0).rgb;
  vec3 lo = min(c, min(min(n, s), min(e, w)));
  vec3 hi = max(c, max(max(n, s), max(e, w)));
  vec3 slack = (hi - lo) * 0.08;
  return clamp(c + (c - (n + s + e + w) * 0.25) * amount * 2.4, lo - slack, hi + slack);
}

void main() {
  ivec2 gid = pixelIndex();
  ivec2 size = imageSize(tex);
  if (gid.x >= size.x || gid.y >= size.y) return;
  vec2 px = vec2(gid) + 0.5;
  vec2 C = u.center;
  vec2 H = u.halfSize;
  vec2 p = px - C;
  float radius = min(u.cornerRadius, min(H.x, H.y));
  float d = sdRoundedBox(p, H, radius);
  vec4 dst = imageLoad(tex, gid);
  vec3 colour = dst.rgb;
  float alpha = dst.a;

  vec2 camSize = vec2(textureSize(camTex, 0));
  float A = camSize.x * u.cropSize.x / max(camSize.y * u.cropSize.y, 1.0);
  float B = H.x / max(H.y, 1.0);
  float vx = A > B ? B / A : 1.0;
  float spread = camSize.x * u.cropSize.x * vx / max(2.0 * H.x, 1.0);

  vec2 local = (p / H) * 0.5 + 0.5;
  vec2 uv = local;
  if (A > B) {
    uv.x = (local.x - 0.5) * (B / A) + 0.5;
  } else {
    uv.y = (local.y - 0.5) * (A / B) + 0.5;
  }
  if (u.mirrored != 0) uv.x = 1.0 - uv.x;
  uv = u.cropOrigin + saturate(uv) * u.cropSize;

  // The camera's picture is read in one place for the person and the bubble: every read written
  // out is compiled in full, the sharpening's five and the colour table's with it.
  float inside = 1.0 - sstep(-1.0, 1.0, d);
  bool reads = u.useMatte != 0 ? abs(p.x) <= H.x && abs(p.y) <= H.y : inside > 0.001;
  vec3 cam = vec3(0.0);
  if (reads) cam = gradeCamera(sampleCamera(uv, u.sharpen, spread), local);

  if (u.useMatte != 0) {
    float shadow = 0.0;
    vec2 q = p - vec2(0.0, H.y * 0.035);
    if (abs(q.x) <= H.x && abs(q.y) <= H.y) {
      vec2 ql = (q / H) * 0.5 + 0.5;
      vec2 quv = ql;
      if (A > B) {
        quv.x = (ql.x - 0.5) * (B / A) + 0.5;
      } else {
        quv.y = (ql.y - 0.5) * (A / B) + 0.5;
      }
      if (u.mirrored != 0) quv.x = 1.0 - quv.x;
      quv = u.cropOrigin + saturate(quv) * u.cropSize;
      shadow = textureLod(matteTex, quv, 0.0).r * 0.30 * u.shadowOpacity * 2.0;
    }
    float personAlpha = 0.0;
    if (abs(p.x) <= H.x && abs(p.y) <= H.y) personAlpha = sstep(0.15, 0.85, textureLod(matteTex, uv, 0.0).r);
    if (d < 0.0 || shadow > 0.0) {
      float s = saturate(shadow) * u.opacity * (1.0 - personAlpha);
      colour = mix(colour, vec3(0.0), s);
      alpha = max(alpha, s);
      float a = personAlpha * u.opacity;
      colour = mix(colour, cam, a);
      alpha = max(alpha, a);
    }
    imageStore(tex, gid, vec4(saturate(colour), saturate(alpha)));
    return;
  }

  if (u.shadowOpacity > 0.001) {
    float sd = sdRoundedBox(p - vec2(0.0, H.y * 0.06), H, radius);
    float s = 1.0 - sstep(-H.x * 0.1, H.x * 0.45, sd);
    float a = s * s * u.shadowOpacity * u.opacity;
    colour = mix(colour, vec3(0.0), a);
    alpha = max(alpha, a);
  }
  if (inside > 0.001) {
    colour = mix(colour, cam, inside * u.opacity);
    alpha = max(alpha, inside * u.opacity);
  }
  if (u.borderWidth > 0.05 && u.borderColor.a > 0.001) {
    float b = (1.0 - sstep(-1.0, 1.0, abs(d) - u.borderWidth * 0.5)) * u.borderColor.a * u.opacity;
    colour = mix(colour, u.borderColor.rgb, b);
    alpha = max(alpha, b);
  }
  imageStore(tex, gid, vec4(saturate(colour), saturate(alpha)));
}
