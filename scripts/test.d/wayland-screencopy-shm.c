// Preloaded into xdg-desktop-portal-wlr by wayland.sh. That portal (0.7) refuses to start a cast
// unless the compositor's screencopy announces a DMA-BUF format beside the shared-memory one, which
// a compositor rendering in software (no GPU, as on the test machines) never does. Here every
// shared-memory announcement is followed by a DMA-BUF one of the same format and size; the portal
// then starts, and with a consumer that asks for no DMA-BUF modifiers it casts through shared
// memory all the same. The Wayland client library's declarations are written out so that no
// development package is needed.
#define _GNU_SOURCE
#include <dlfcn.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

struct wl_proxy;
const char* wl_proxy_get_class(struct wl_proxy* proxy);

// zwlr_screencopy_frame_v1's events in their protocol order.
struct frame_listener {
  void (*buffer)(void* data, struct wl_proxy* frame, uint32_t format, uint32_t width, uint32_t height,
                 uint32_t stride);
  void (*flags)(void* data, struct wl_proxy* frame, uint32_t flags);
  void (*ready)(void* data, struct wl_proxy* frame, uint32_t sec_hi, uint32_t sec_lo, uint32_t nsec);
  void (*failed)(void* data, struct wl_proxy* frame);
  void (*damage)(void* data, struct wl_proxy* frame, uint32_t x, uint32_t y, uint32_t width, uint32_t height);
  void (*linux_dmabuf)(void* data, struct wl_proxy* frame, uint32_t format, uint32_t width, uint32_t height);
  void (*buffer_done)(void* data, struct wl_proxy* frame);
};

struct wrapped {
  struct frame_listener own;
  const struct frame_listener* original;
  void* data;
};

// A frame is made for every picture, each with a wrapper of its own, which goes with the frame's
// last event (ready or failed). A fixed table of wrappers, one for each listener and cast, filled
// up after some eighty casts in one run, and every later cast was refused.

static uint32_t drm_format(uint32_t shm_format) {
  if (shm_format == 0) return 0x34325241;  // ARGB8888
  if (shm_format == 1) return 0x34325258;  // XRGB8888
  return shm_format;
}

static void on_buffer(void* data, struct wl_proxy* frame, uint32_t format, uint32_t width, uint32_t height,
                      uint32_t stride) {
  struct wrapped* w = data;
  w->original->buffer(w->data, frame, format, width, height, stride);
  if (w->original->linux_dmabuf) w->original->linux_dmabuf(w->data, frame, drm_format(format), width, height);
}
static void on_flags(void* data, struct wl_proxy* frame, uint32_t flags) {
  struct wrapped* w = data;
  w->original->flags(w->data, frame, flags);
}
static void on_ready(void* data, struct wl_proxy* frame, uint32_t sec_hi, uint32_t sec_lo, uint32_t nsec) {
  struct wrapped* w = data;
  w->original->ready(w->data, frame, sec_hi, sec_lo, nsec);
  free(w);
}
static void on_failed(void* data, struct wl_proxy* frame) {
  struct wrapped* w = data;
  w->original->failed(w->data, frame);
  free(w);
}
static void on_damage(void* data, struct wl_proxy* frame, uint32_t x, uint32_t y, uint32_t width, uint32_t height) {
  struct wrapped* w = data;
  w->original->damage(w->data, frame, x, y, width, height);
}
static void on_linux_dmabuf(void* data, struct wl_proxy* frame, uint32_t format, uint32_t width, uint32_t height) {
  struct wrapped* w = data;
  w->original->linux_dmabuf(w->data, frame, format, width, height);
}
static void on_buffer_done(void* data, struct wl_proxy* frame) {
  struct wrapped* w = data;
  w->original->buffer_done(w->data, frame);
}

int wl_proxy_add_listener(struct wl_proxy* proxy, void (**implementation)(void), void* data) {
  static int (*next)(struct wl_proxy*, void (**)(void), void*);
  if (!next) next = (int (*)(struct wl_proxy*, void (**)(void), void*))dlsym(RTLD_NEXT, "wl_proxy_add_listener");
  if (strcmp(wl_proxy_get_class(proxy), "zwlr_screencopy_frame_v1") != 0) return next(proxy, implementation, data);
  const struct frame_listener* original = (const struct frame_listener*)implementation;
  struct wrapped* w = malloc(sizeof *w);
  if (!w) return next(proxy, implementation, data);
  w->original = original;
  w->data = data;
  w->own = (struct frame_listener){on_buffer, on_flags, on_ready, on_failed, on_damage, on_linux_dmabuf, on_buffer_done};
  return next(proxy, (void (**)(void)) & w->own, w);
}
