// A finished BGRA frame turned into the encoder's planes over the pass's area (compiled with
// OUTPUT_PLANES): the whole frame where the composite drew into the picture, or only where the
// camera, the pointer and the layers drew over a composite that wrote the planes itself.

layout(binding = 0, rgba8) readonly uniform image2D picture;

void main() {
  ivec2 origin = planesBlockOrigin();
  ivec2 size = imageSize(picture);
  if (origin.x >= min(size.x, areaRight) || origin.y >= min(size.y, areaBottom)) return;
  vec3 colours[PLANES_PIXELS];
  for (int i = 0; i < PLANES_PIXELS; ++i) colours[i] = imageLoad(picture, min(origin + planesPixelOffset(i), size - 1)).rgb;
  storePlanesBlock(origin, colours);
}
