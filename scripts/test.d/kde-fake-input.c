// Moves KWin's pointer, presses its buttons and keys for the tests, as a person's devices would:
// through KWin's fake input (org_kde_kwin_fake_input), which kde.sh lets every client of its KWin
// bind. Built by kde.sh; the Wayland client library's declarations are written out so that no
// development package is needed.
//
//   kde-fake-input SOCKET move X Y          the pointer to X, Y of the desktop
//   kde-fake-input SOCKET button CODE 0|1   a button (272: the left one) up or down
//   kde-fake-input SOCKET key CODE 0|1      a key (evdev code: 15 Tab, 28 Return, 57 space) up or down
//
// Exits 0 once KWin has had the request, 2 for wrong arguments, 1 when KWin has no fake input.
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

struct wl_proxy;
struct wl_display;
struct wl_message {
  const char* name;
  const char* signature;
  const struct wl_interface** types;
};
struct wl_interface {
  const char* name;
  int version;
  int method_count;
  const struct wl_message* methods;
  int event_count;
  const struct wl_message* events;
};
extern const struct wl_interface wl_registry_interface;
struct wl_display* wl_display_connect(const char* name);
void wl_display_disconnect(struct wl_display* display);
int wl_display_roundtrip(struct wl_display* display);
struct wl_proxy* wl_proxy_marshal_flags(struct wl_proxy* proxy, uint32_t opcode,
                                        const struct wl_interface* interface, uint32_t version,
                                        uint32_t flags, ...);
int wl_proxy_add_listener(struct wl_proxy* proxy, void (**implementation)(void), void* data);

static const struct wl_interface* no_types[] = {NULL, NULL, NULL};
// The requests in their protocol order, up to version 4 (absolute motion and keys).
static const struct wl_message fake_input_requests[] = {
    {"authenticate", "ss", no_types},  {"pointer_motion", "ff", no_types},
    {"button", "uu", no_types},        {"axis", "uf", no_types},
    {"touch_down", "2uff", no_types},  {"touch_motion", "2uff", no_types},
    {"touch_up", "2u", no_types},      {"touch_cancel", "2", no_types},
    {"touch_frame", "2", no_types},    {"pointer_motion_absolute", "3ff", no_types},
    {"keyboard_key", "4uu", no_types},
};
static const struct wl_interface fake_input_interface = {"org_kde_kwin_fake_input", 4, 11,
                                                         fake_input_requests,       0, NULL};
enum { authenticate = 0, button = 2, pointer_motion_absolute = 9, keyboard_key = 10 };

struct found {
  uint32_t name;
  uint32_t version;
};

static void global(void* data, struct wl_proxy* registry, uint32_t name, const char* interface,
                   uint32_t version) {
  (void)registry;
  if (strcmp(interface, fake_input_interface.name) == 0) {
    struct found* found = data;
    found->name = name;
    found->version = version;
  }
}
static void global_remove(void* data, struct wl_proxy* registry, uint32_t name) {
  (void)data;
  (void)registry;
  (void)name;
}

static int32_t fixed(double value) { return (int32_t)(value * 256.0); }

int main(int argc, char** argv) {
  if (argc != 5) {
    fprintf(stderr, "usage: kde-fake-input SOCKET move X Y | button CODE 0|1 | key CODE 0|1\n");
    return 2;
  }
  const char* what = argv[2];
  const double first = atof(argv[3]), second = atof(argv[4]);
  struct wl_display* display = wl_display_connect(argv[1]);
  if (!display) {
    fprintf(stderr, "kde-fake-input: no Wayland display at %s\n", argv[1]);
    return 1;
  }
  struct wl_proxy* registry =
      wl_proxy_marshal_flags((struct wl_proxy*)display, 1, &wl_registry_interface, 1, 0, NULL);
  struct found found = {0, 0};
  void (*listener[])(void) = {(void (*)(void))global, (void (*)(void))global_remove};
  wl_proxy_add_listener(registry, listener, &found);
  wl_display_roundtrip(display);
  if (found.name == 0 || found.version < 4) {
    fprintf(stderr, "kde-fake-input: the compositor offers this client no fake input of version 4\n");
    wl_display_disconnect(display);
    return 1;
  }
  struct wl_proxy* input = wl_proxy_marshal_flags(registry, 0, &fake_input_interface, 4, 0, found.name,
                                                  fake_input_interface.name, 4, NULL);
  wl_proxy_marshal_flags(input, authenticate, NULL, 4, 0, "vexmara tests", "the tests' pointer and keys");
  int status = 0;
  if (strcmp(what, "move") == 0) {
    wl_proxy_marshal_flags(input, pointer_motion_absolute, NULL, 4, 0, fixed(first), fixed(second));
  } else if (strcmp(what, "button") == 0) {
    wl_proxy_marshal_flags(input, button, NULL, 4, 0, (uint32_t)first, (uint32_t)second);
  } else if (strcmp(what, "key") == 0) {
    wl_proxy_marshal_flags(input, keyboard_key, NULL, 4, 0, (uint32_t)first, (uint32_t)second);
  } else {
    fprintf(stderr, "kde-fake-input: no such request: %s\n", what);
    status = 2;
  }
  wl_display_roundtrip(display);
  wl_display_disconnect(display);
  return status;
}
