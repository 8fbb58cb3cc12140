/* Real pointer input for a wlroots compositor that has no pointer device:
 * moves a virtual pointer to an absolute point of the layout and clicks.
 *
 *   virtual_pointer WIDTH HEIGHT X Y [click|move|press|release]
 *
 * WIDTH x HEIGHT is the layout the point is relative to (the output's size). */
#include "wlr-virtual-pointer-unstable-v1-client-protocol.h"

#include <linux/input-event-codes.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>
#include <wayland-client.h>

// Both pointers are filled by global() during the first roundtrip in main and stay null if the
// compositor does not announce the interface. main stops without a manager but makes no such check
// for the seat.
static struct wl_seat* seat;
static struct zwlr_virtual_pointer_manager_v1* manager;

static void global(void* data, struct wl_registry* registry, uint32_t name, const char* interface,
                   uint32_t version) {
    (void)data;
    (void)version;
    // The first seat announced wins, because a second one fails the !seat test and matches no
    // other branch. Binding at version 1, the lowest there is, makes a look at the announced
    // version unnecessary.
    if (strcmp(interface, wl_seat_interface.name) == 0 && !seat)
        seat = wl_registry_bind(registry, name, &wl_seat_interface, 1);
    else if (strcmp(interface, zwlr_virtual_pointer_manager_v1_interface.name) == 0)
        manager = wl_registry_bind(registry, name, &zwlr_virtual_pointer_manager_v1_interface, 1);
}

// Must exist although it does nothing: libwayland aborts when an event arrives for a listener
// entry that is null.
static void global_remove(void* data, struct wl_registry* registry, uint32_t name) {
    (void)data;
    (void)registry;
    (void)name;
}

static const struct wl_registry_listener registry_listener = {global, global_remove};

// Event times are 32-bit milliseconds, so the cast wraps after about 49.7 days of monotonic time.
// For example, 12 s and 345678901 ns give 12000 + 345 = 12345.
static uint32_t now_ms(void) {
    struct timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return (uint32_t)(ts.tv_sec * 1000 + ts.tv_nsec / 1000000);
}

static int number(const char* text, long* out) {
    char* end = NULL;
    *out = strtol(text, &end, 10);
    // The whole text has to be one non-negative decimal number. An empty text fails on *text,
    // "12px" stops with end at the p, and "-1" fails the last test.
    return *text && !*end && *out >= 0;
}

static void settle(void) {
    // 60 * 1000 * 1000 ns is 60 ms, which stays below the one second that tv_nsec may hold.
    const struct timespec pause = {0, 60 * 1000 * 1000};
    nanosleep(&pause, NULL);
}

static void button(struct wl_display* display, struct zwlr_virtual_pointer_v1* pointer,
                   uint32_t state) {
    // The frame closes the group of events that belong together, so the button change is complete
    // only with it. The roundtrip then returns after the compositor has handled both requests, and
    // the pause counts from there.
    zwlr_virtual_pointer_v1_button(pointer, now_ms(), BTN_LEFT, state);
    zwlr_virtual_pointer_v1_frame(pointer);
    wl_display_roundtrip(display);
    settle();
}

int main(int argc, char** argv) {
    long width, height, x, y;
    const char* action = argc > 5 ? argv[5] : "click";
    // The argc tests come first so that the || chain stops before it reads a missing argument. A
    // point must lie inside the layout: with WIDTH 1920, X runs from 0 to 1919, and a WIDTH of 0
    // admits no X. The strcmp group is true only if the action matches none of the four words.
    if (argc < 5 || argc > 6 || !number(argv[1], &width) || !number(argv[2], &height) ||
        !number(argv[3], &x) || !number(argv[4], &y) || x >= width || y >= height ||
        (strcmp(action, "click") && strcmp(action, "move") && strcmp(action, "press") &&
         strcmp(action, "release"))) {
        fprintf(stderr, "usage: %s WIDTH HEIGHT X Y [click|move|press|release]\n", argv[0]);
        return 2;
    }
    struct wl_display* display = wl_display_connect(NULL);
    if (!display) {
        fprintf(stderr, "%s: cannot connect to the Wayland display\n", argv[0]);
        return 1;
    }
    struct wl_registry* registry = wl_display_get_registry(display);
    wl_registry_add_listener(registry, &registry_listener, NULL);
    // Waits until the compositor has announced its globals, since manager is still null before the
    // listener has run.
    wl_display_roundtrip(display);
    if (!manager) {
        fprintf(stderr, "%s: the compositor has no zwlr_virtual_pointer_manager_v1\n", argv[0]);
        return 1;
    }
    struct zwlr_virtual_pointer_v1* pointer =
        zwlr_virtual_pointer_manager_v1_create_virtual_pointer(manager, seat);
    // The position is sent as a fraction of the extent, so X 960 of WIDTH 1920 is the middle.
    // number() has ruled out negative values, which the unsigned casts would turn into huge ones.
    zwlr_virtual_pointer_v1_motion_absolute(pointer, now_ms(), (uint32_t)x, (uint32_t)y,
                                            (uint32_t)width, (uint32_t)height);
    zwlr_virtual_pointer_v1_frame(pointer);
    wl_display_roundtrip(display);
    // Give the client under the pointer time to take the enter and motion
    // before the button, as a hand would.
    settle();
    // A click passes both this test and the next one, a press or release just its own, and a move
    // neither.
    if (!strcmp(action, "click") || !strcmp(action, "press"))
        button(display, pointer, WL_POINTER_BUTTON_STATE_PRESSED);
    if (!strcmp(action, "click") || !strcmp(action, "release"))
        button(display, pointer, WL_POINTER_BUTTON_STATE_RELEASED);
    zwlr_virtual_pointer_v1_destroy(pointer);
    // Makes sure the destroy request has reached the compositor before the connection closes.
    wl_display_roundtrip(display);
    wl_display_disconnect(display);
    return 0;
}
