/*
 * Serves small command-line programs that send pointer input to a Wayland compositor. A caller
 * parses its arguments first, then connects with a callback that picks the globals it needs, and
 * afterwards asks which button to press or release, pausing between steps.
 */
#include "pointer_client.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>
#include <linux/input-event-codes.h>

/* Takes the text only if strtol used it up: "12" passes, while "", "12x" and "-1" fail. */
static int number(const char* text, long* out) {
    char* end = NULL;
    *out = strtol(text, &end, 10);
    return *text && !*end && *out >= 0;
}

int pointer_arguments(int argc, char** argv, int count, long* numbers, const char** action,
                      const char* usage) {
    /* With a count of 2, argc is 3 without an action and 4 with one. Once a check fails, the loop
       stops and the result stays 0. */
    int ok = argc == count + 1 || argc == count + 2;
    for (int i = 0; ok && i < count; ++i)
        ok = number(argv[i + 1], &numbers[i]);
    *action = argc > count + 1 ? argv[count + 1] : "click";
    ok = ok && (!strcmp(*action, "click") || !strcmp(*action, "rightclick") ||
                !strcmp(*action, "move") || !strcmp(*action, "press") ||
                !strcmp(*action, "release"));
    if (!ok)
        fprintf(stderr, "usage: %s %s\n", argv[0], usage);
    return ok;
}

int pointer_presses(const char* action) {
    return !strcmp(action, "click") || !strcmp(action, "rightclick") || !strcmp(action, "press");
}

int pointer_releases(const char* action) {
    return !strcmp(action, "click") || !strcmp(action, "rightclick") ||
           !strcmp(action, "release");
}

uint32_t pointer_button(const char* action) {
    return !strcmp(action, "rightclick") ? BTN_RIGHT : BTN_LEFT;
}

/* Holds the caller's function for the listener below, so it must be set before events are
   dispatched. */
static void (*binder)(struct wl_registry*, uint32_t, const char*, uint32_t);

static void global(void* data, struct wl_registry* registry, uint32_t name, const char* interface,
                   uint32_t version) {
    (void)data;
    binder(registry, name, interface, version);
}

/* Nothing is done on removal, but libwayland needs a handler for each event of the interface. */
static void global_remove(void* data, struct wl_registry* registry, uint32_t name) {
    (void)data;
    (void)registry;
    (void)name;
}

static const struct wl_registry_listener registry_listener = {global, global_remove};

struct wl_display* pointer_connect(const char* program,
                                   void (*bind)(struct wl_registry* registry, uint32_t name,
                                                const char* interface, uint32_t version)) {
    struct wl_display* display = wl_display_connect(NULL);
    if (!display) {
        fprintf(stderr, "%s: cannot connect to the Wayland display\n", program);
        return NULL;
    }
    binder = bind;
    struct wl_registry* registry = wl_display_get_registry(display);
    wl_registry_add_listener(registry, &registry_listener, NULL);
    /* Blocks until the server has answered, so the globals it announced have gone through the
       callback before the caller looks at what it bound. */
    wl_display_roundtrip(display);
    return display;
}

void pointer_settle(void) {
    /* 60 * 1000 * 1000 nanoseconds are 60 ms. */
    const struct timespec pause = {0, 60 * 1000 * 1000};
    nanosleep(&pause, NULL);
}
