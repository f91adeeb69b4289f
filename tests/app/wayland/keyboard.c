/* A keyboard for a compositor without one: a module of weston's that gives its
 * headless back end a seat with a keyboard, and presses and releases the keys that
 * a test writes into a FIFO, one "CODE DOWN" line each (evdev key codes, DOWN 1
 * for a press, 0 for a release). The compositor hands them to the window it has
 * given the keyboard focus, exactly as keys of a real keyboard.
 *
 *   ORV_WESTON_KEYS=FIFO weston --backend=headless-backend.so --modules=keyboard.so
 */

#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>
#include <unistd.h>

#include <libweston/libweston.h>
#include <wayland-server.h>
#include <weston/weston.h>

/* libweston's own, declared in a header it does not install. */
void weston_seat_init(struct weston_seat *seat, struct weston_compositor *ec, const char *seat_name);
int weston_seat_init_keyboard(struct weston_seat *seat, struct xkb_keymap *keymap);
void notify_key(struct weston_seat *seat, const struct timespec *time, uint32_t key,
                enum wl_keyboard_key_state state, enum weston_key_state_update update_state);

static struct weston_seat seat;
static char line[128];
static size_t used;

static int keys_readable(int fd, uint32_t mask, void *data) {
  (void)mask;
  (void)data;
  ssize_t n = read(fd, line + used, sizeof line - 1 - used);
  if (n <= 0) return 0;
  used += (size_t)n;
  char *end;
  while ((end = memchr(line, '\n', used))) {
    *end = 0;
    unsigned key, down;
    if (sscanf(line, "%u %u", &key, &down) == 2) {
      struct timespec now;
      clock_gettime(CLOCK_MONOTONIC, &now);
      notify_key(&seat, &now, key, down ? WL_KEYBOARD_KEY_STATE_PRESSED : WL_KEYBOARD_KEY_STATE_RELEASED,
                 STATE_UPDATE_AUTOMATIC);
    }
    size_t rest = used - (size_t)(end + 1 - line);
    memmove(line, end + 1, rest);
    used = rest;
  }
  if (used == sizeof line - 1) used = 0; /* a line too long for any key: dropped */
  return 0;
}

WL_EXPORT int wet_module_init(struct weston_compositor *compositor, int *argc, char *argv[]) {
  (void)argc;
  (void)argv;
  const char *path = getenv("ORV_WESTON_KEYS");
  if (!path) return -1;
  /* Read and write, so that the FIFO never reads as ended between two writers. */
  int fd = open(path, O_RDWR | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return -1;
  weston_seat_init(&seat, compositor, "default");
  if (weston_seat_init_keyboard(&seat, NULL) < 0) return -1;
  wl_event_loop_add_fd(wl_display_get_event_loop(compositor->wl_display), fd, WL_EVENT_READABLE, keys_readable, NULL);
  return 0;
}
