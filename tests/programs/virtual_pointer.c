// virtual_pointer: moves and clicks a pointer of its own on a wlroots
// compositor (sway), through the virtual pointer protocol, for tests that
// need real Wayland input on a headless compositor with no input device.
// Usage: virtual_pointer WIDTH HEIGHT [COMMANDS] (the output's size; the
// commands come from the file COMMANDS, a FIFO, else standard input), one
// a line, and it answers "ok" to each once the compositor has seen it:
//   move X Y      the pointer to X, Y of the output (absolute)
//   press B       button B (1 left, 2 middle, 3 right) goes down
//   release B     and up
// The protocol's two interfaces are written out here (the XML is not
// packaged in Debian 12); they follow wlr-virtual-pointer-unstable-v1.
#include <linux/input-event-codes.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>
#include <wayland-client.h>

extern const struct wl_interface zwlr_virtual_pointer_v1_interface;

static const struct wl_interface* no_types[] = {NULL, NULL, NULL, NULL, NULL, NULL};
static const struct wl_interface* create_types[] = {&wl_seat_interface,
                                                    &zwlr_virtual_pointer_v1_interface};

static const struct wl_message manager_requests[] = {
    {"create_virtual_pointer", "?on", create_types},
    {"destroy", "", no_types},
};
const struct wl_interface zwlr_virtual_pointer_manager_v1_interface = {
    "zwlr_virtual_pointer_manager_v1", 1, 2, manager_requests, 0, NULL};

static const struct wl_message pointer_requests[] = {
    {"motion", "uff", no_types},
    {"motion_absolute", "uuuuu", no_types},
    {"button", "uuu", no_types},
    {"axis", "uuf", no_types},
    {"frame", "", no_types},
    {"axis_source", "u", no_types},
    {"axis_stop", "uu", no_types},
    {"axis_discrete", "uufi", no_types},
    {"destroy", "", no_types},
};
const struct wl_interface zwlr_virtual_pointer_v1_interface = {
    "zwlr_virtual_pointer_v1", 1, 9, pointer_requests, 0, NULL};

enum { MOTION_ABSOLUTE = 1, BUTTON = 2, FRAME = 4 };

static struct wl_proxy* manager;
static struct wl_seat* seat;

static void on_global(void* data, struct wl_registry* registry, uint32_t name,
                      const char* interface, uint32_t version) {
  (void)data;
  (void)version;
  if (strcmp(interface, "zwlr_virtual_pointer_manager_v1") == 0)
    manager = wl_registry_bind(registry, name, &zwlr_virtual_pointer_manager_v1_interface, 1);
  else if (strcmp(interface, "wl_seat") == 0 && !seat)
    seat = wl_registry_bind(registry, name, &wl_seat_interface, 1);
}
static void on_global_remove(void* data, struct wl_registry* registry, uint32_t name) {
  (void)data;
  (void)registry;
  (void)name;
}
static const struct wl_registry_listener registry_listener = {on_global, on_global_remove};

static uint32_t now_ms(void) {
  struct timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return (uint32_t)(t.tv_sec * 1000 + t.tv_nsec / 1000000);
}

int main(int argc, char** argv) {
  // The output's size, for absolute positions.
  const unsigned width = argc > 2 ? (unsigned)atoi(argv[1]) : 1280;
  const unsigned height = argc > 2 ? (unsigned)atoi(argv[2]) : 1024;
  struct wl_display* display = wl_display_connect(NULL);
  if (!display) {
    fputs("virtual_pointer: no Wayland display\n", stderr);
    return 1;
  }
  struct wl_registry* registry = wl_display_get_registry(display);
  wl_registry_add_listener(registry, &registry_listener, NULL);
  wl_display_roundtrip(display);
  if (!manager) {
    fputs("virtual_pointer: the compositor has no virtual pointers\n", stderr);
    return 1;
  }
  struct wl_proxy* pointer = wl_proxy_marshal_constructor(
      manager, 0, &zwlr_virtual_pointer_v1_interface, seat, NULL);
  wl_display_roundtrip(display);
  FILE* commands = argc > 3 ? fopen(argv[3], "r") : stdin;
  if (!commands) {
    perror("virtual_pointer");
    return 1;
  }
  char line[256];
  while (fgets(line, sizeof line, commands)) {
    unsigned a = 0, b = 0;
    if (sscanf(line, "move %u %u", &a, &b) == 2) {
      wl_proxy_marshal(pointer, MOTION_ABSOLUTE, now_ms(), a, b, width, height);
    } else if (sscanf(line, "press %u", &a) == 1 || sscanf(line, "release %u", &a) == 1) {
      const uint32_t codes[] = {BTN_LEFT, BTN_LEFT, BTN_MIDDLE, BTN_RIGHT};
      const uint32_t code = a <= 3 ? codes[a] : BTN_LEFT;
      wl_proxy_marshal(pointer, BUTTON, now_ms(), code, line[0] == 'p' ? 1u : 0u);
    } else {
      printf("what is \"%s\"?\n", line);
      fflush(stdout);
      continue;
    }
    wl_proxy_marshal(pointer, FRAME);
    wl_display_roundtrip(display);
    puts("ok");
    fflush(stdout);
  }
  wl_display_disconnect(display);
  return 0;
}
