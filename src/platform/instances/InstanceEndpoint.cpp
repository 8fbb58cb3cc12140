/*
 * Runs the callbacks given at construction when asked to quit or show the panel, and signals
 * changed version offers.
 */
#include "platform/instances/InstanceEndpoint.h"

namespace qm {

void InstanceEndpoint::setOfferedVersion(const QString& version) {
    if (version == offeredVersion_)
        return;
    offeredVersion_ = version;
    emit OfferChanged(version);
}

void InstanceEndpoint::Quit() {
    if (onQuit_)
        onQuit_();
}

void InstanceEndpoint::ShowPanel() {
    if (onShowPanel_)
        onShowPanel_();
}

} // namespace qm
