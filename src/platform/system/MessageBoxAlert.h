/*
 * Shows alerts as a modal warning box with one OK button.
 */
#pragma once

#include "platform/system/Alert.h"

namespace qm {

class MessageBoxAlert final : public Alert {
public:
    void runModal(const QString& messageText, const QString& informativeText) override;
};

} // namespace qm
