/* What the pointer clients share: their command line, the Wayland connection
 * and a hand's pause between steps. */
#pragma once

#include <wayland-client.h>

/* Reads COUNT whole numbers and an optional action (click, the default,
 * rightclick, move, press or release) from the arguments. On anything else prints `usage` and
 * returns 0. */
int pointer_arguments(int argc, char** argv, int count, long* numbers, const char** action,
                      const char* usage);

/* Whether the action presses the button, and whether it releases it. */
int pointer_presses(const char* action);
int pointer_releases(const char* action);
/* The button the action presses: the right one for rightclick, else the left. */
uint32_t pointer_button(const char* action);

/* Connects to the Wayland display and hands every global to `bind`; NULL,
 * with a message, where there is no display. */
struct wl_display* pointer_connect(const char* program,
                                   void (*bind)(struct wl_registry* registry, uint32_t name,
                                                const char* interface, uint32_t version));

/* Lets the client under the pointer take what was sent before the next step,
 * as a hand would. */
void pointer_settle(void);
