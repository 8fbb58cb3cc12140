/* Real pointer input for KWin, which has no pointer device when headless:
 * moves KWin's fake input device to an absolute point and clicks.
 *
 *   fake_input X Y [click|move|press|release]
 *
 * X, Y are in the compositor's logical coordinates. KWin offers the device
 * only to clients it trusts: run it with KWIN_WAYLAND_NO_PERMISSION_CHECKS=1. */
#include "fake-input-client-protocol.h"

#include <linux/input-event-codes.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>
#include <wayland-client.h>

static struct org_kde_kwin_fake_input* input;

static void global(void* data, struct wl_registry* registry, uint32_t name, const char* interface,
                   uint32_t version) {
    (void)data;
    if (strcmp(interface, org_kde_kwin_fake_input_interface.name) == 0 && version >= 3)
        input = wl_registry_bind(registry, name, &org_kde_kwin_fake_input_interface, 3);
}

static void global_remove(void* data, struct wl_registry* registry, uint32_t name) {
    (void)data;
    (void)registry;
    (void)name;
}

static const struct wl_registry_listener registry_listener = {global, global_remove};

static int number(const char* text, long* out) {
    char* end = NULL;
    *out = strtol(text, &end, 10);
    return *text && !*end && *out >= 0;
}

static void settle(void) {
    const struct timespec pause = {0, 60 * 1000 * 1000};
    nanosleep(&pause, NULL);
}

int main(int argc, char** argv) {
    long x, y;
    const char* action = argc > 3 ? argv[3] : "click";
    if (argc < 3 || argc > 4 || !number(argv[1], &x) || !number(argv[2], &y) ||
        (strcmp(action, "click") && strcmp(action, "move") && strcmp(action, "press") &&
         strcmp(action, "release"))) {
        fprintf(stderr, "usage: %s X Y [click|move|press|release]\n", argv[0]);
        return 2;
    }
    struct wl_display* display = wl_display_connect(NULL);
    if (!display) {
        fprintf(stderr, "%s: cannot connect to the Wayland display\n", argv[0]);
        return 1;
    }
    struct wl_registry* registry = wl_display_get_registry(display);
    wl_registry_add_listener(registry, &registry_listener, NULL);
    wl_display_roundtrip(display);
    if (!input) {
        fprintf(stderr, "%s: the compositor offers no org_kde_kwin_fake_input (version 3)\n",
                argv[0]);
        return 1;
    }
    org_kde_kwin_fake_input_authenticate(input, "quillmark end-to-end tests", "clicks the tray");
    org_kde_kwin_fake_input_pointer_motion_absolute(input, wl_fixed_from_int((int)x),
                                                    wl_fixed_from_int((int)y));
    wl_display_roundtrip(display);
    // Let the client under the pointer take the enter and motion before the
    // button, as a hand would.
    settle();
    if (!strcmp(action, "click") || !strcmp(action, "press")) {
        org_kde_kwin_fake_input_button(input, BTN_LEFT, WL_POINTER_BUTTON_STATE_PRESSED);
        wl_display_roundtrip(display);
        settle();
    }
    if (!strcmp(action, "click") || !strcmp(action, "release")) {
        org_kde_kwin_fake_input_button(input, BTN_LEFT, WL_POINTER_BUTTON_STATE_RELEASED);
        wl_display_roundtrip(display);
        settle();
    }
    wl_display_disconnect(display);
    return 0;
}
