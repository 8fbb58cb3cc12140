/*
 * Turns a Quit call into the callback given at construction, if set.
 */
#include "InstanceEndpoint.h"

namespace qm {

void InstanceEndpoint::Quit() {
    if (onQuit_)
        onQuit_();
}

} // namespace qm
