/* Real pointer input for a wlroots compositor that has no pointer device:
 * moves a virtual pointer to an absolute point of the layout and clicks.
 *
 *   virtual_pointer WIDTH HEIGHT X Y [click|rightclick|move|press|release]
 *
 * WIDTH x HEIGHT is the layout the point is relative to (the output's size). */
#include "pointer_client.h"
#include "wlr-virtual-pointer-unstable-v1-client-protocol.h"

#include <linux/input-event-codes.h>
#include <stdio.h>
#include <string.h>
#include <time.h>

// Both pointers are filled by global() during the first roundtrip in main and stay null if the
// compositor does not announce the interface. main stops without a manager but makes no such check
// for the seat.
static struct wl_seat* seat;
static struct zwlr_virtual_pointer_manager_v1* manager;

static void bind(struct wl_registry* registry, uint32_t name, const char* interface,
                 uint32_t version) {
    (void)version;
    if (strcmp(interface, wl_seat_interface.name) == 0 && !seat)
        seat = wl_registry_bind(registry, name, &wl_seat_interface, 1);
    else if (strcmp(interface, zwlr_virtual_pointer_manager_v1_interface.name) == 0)
        manager = wl_registry_bind(registry, name, &zwlr_virtual_pointer_manager_v1_interface, 1);
}

// Event times are 32-bit milliseconds, so the cast wraps after about 49.7 days of monotonic time.
// For example, 12 s and 345678901 ns give 12000 + 345 = 12345.
static uint32_t now_ms(void) {
    struct timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return (uint32_t)(ts.tv_sec * 1000 + ts.tv_nsec / 1000000);
}

static void button(struct wl_display* display, struct zwlr_virtual_pointer_v1* pointer,
                   uint32_t code, uint32_t state) {
    zwlr_virtual_pointer_v1_button(pointer, now_ms(), code, state);
    zwlr_virtual_pointer_v1_frame(pointer);
    wl_display_roundtrip(display);
    pointer_settle();
}

int main(int argc, char** argv) {
    // Width, height, x, y.
    long n[4];
    const char* action;
    const char* usage = "WIDTH HEIGHT X Y [click|rightclick|move|press|release]";
    if (!pointer_arguments(argc, argv, 4, n, &action, usage))
        return 2;
    if (n[2] >= n[0] || n[3] >= n[1]) {
        fprintf(stderr, "%s: the point lies outside the layout\nusage: %s %s\n", argv[0], argv[0],
                usage);
        return 2;
    }
    struct wl_display* display = pointer_connect(argv[0], bind);
    if (!display)
        return 1;
    if (!manager) {
        fprintf(stderr, "%s: the compositor has no zwlr_virtual_pointer_manager_v1\n", argv[0]);
        return 1;
    }
    struct zwlr_virtual_pointer_v1* pointer =
        zwlr_virtual_pointer_manager_v1_create_virtual_pointer(manager, seat);
    zwlr_virtual_pointer_v1_motion_absolute(pointer, now_ms(), (uint32_t)n[2], (uint32_t)n[3],
                                            (uint32_t)n[0], (uint32_t)n[1]);
    zwlr_virtual_pointer_v1_frame(pointer);
    wl_display_roundtrip(display);
    // Give the client under the pointer time to take the enter and motion
    // before the button, as a hand would.
    pointer_settle();
    if (pointer_presses(action))
        button(display, pointer, pointer_button(action), WL_POINTER_BUTTON_STATE_PRESSED);
    if (pointer_releases(action))
        button(display, pointer, pointer_button(action), WL_POINTER_BUTTON_STATE_RELEASED);
    zwlr_virtual_pointer_v1_destroy(pointer);
    wl_display_roundtrip(display);
    wl_display_disconnect(display);
    return 0;
}
