/* Real pointer input for KWin, which has no pointer device when headless:
 * moves KWin's fake input device to an absolute point and clicks.
 *
 *   fake_input X Y [click|rightclick|move|press|release]
 *
 * X, Y are in the compositor's logical coordinates. KWin offers the device
 * only to clients it trusts: run it with KWIN_WAYLAND_NO_PERMISSION_CHECKS=1. */
#include "fake-input-client-protocol.h"
#include "pointer_client.h"

#include <linux/input-event-codes.h>
#include <stdio.h>
#include <string.h>

static struct org_kde_kwin_fake_input* input;

static void bind(struct wl_registry* registry, uint32_t name, const char* interface,
                 uint32_t version) {
    if (strcmp(interface, org_kde_kwin_fake_input_interface.name) == 0 && version >= 3)
        input = wl_registry_bind(registry, name, &org_kde_kwin_fake_input_interface, 3);
}

static void button(struct wl_display* display, uint32_t code, uint32_t state) {
    org_kde_kwin_fake_input_button(input, code, state);
    wl_display_roundtrip(display);
    pointer_settle();
}

int main(int argc, char** argv) {
    long at[2];
    const char* action;
    if (!pointer_arguments(argc, argv, 2, at, &action, "X Y [click|rightclick|move|press|release]"))
        return 2;
    struct wl_display* display = pointer_connect(argv[0], bind);
    if (!display)
        return 1;
    if (!input) {
        fprintf(stderr, "%s: the compositor offers no org_kde_kwin_fake_input (version 3)\n",
                argv[0]);
        return 1;
    }
    org_kde_kwin_fake_input_authenticate(input, "quillmark end-to-end tests", "clicks the tray");
    org_kde_kwin_fake_input_pointer_motion_absolute(input, wl_fixed_from_int((int)at[0]),
                                                    wl_fixed_from_int((int)at[1]));
    wl_display_roundtrip(display);
    // Let the client under the pointer take the enter and motion before the
    // button, as a hand would.
    pointer_settle();
    if (pointer_presses(action))
        button(display, pointer_button(action), WL_POINTER_BUTTON_STATE_PRESSED);
    if (pointer_releases(action))
        button(display, pointer_button(action), WL_POINTER_BUTTON_STATE_RELEASED);
    wl_display_disconnect(display);
    return 0;
}
