#include "platform/instances/InstanceEndpoint.h"

namespace qm {

void InstanceEndpoint::Quit() {
    if (onQuit_)
        onQuit_();
}

void InstanceEndpoint::ShowPanel() {
    if (onShowPanel_)
        onShowPanel_();
}

} // namespace qm
