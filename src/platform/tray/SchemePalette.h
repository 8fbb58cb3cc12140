#pragma once

#include "platform/events/ColorSchemeSource.h"

#include <QObject>
#include <QPalette>
#include <optional>

namespace qm {

// Gives the program's windows dark colours while the desktop asks for them and
// the toolkit's own palette is light (Qt's GNOME and generic themes have no dark
// palette); gives the toolkit's palette back when the preference goes. A dark
// palette that came from elsewhere (KDE's colour scheme) is left as it is.
class SchemePalette final : public QObject {
    Q_OBJECT
public:
    explicit SchemePalette(ColorSchemeSource& source, QObject* parent = nullptr);

    // The colours laid on: GNOME's dark style, text on window well above 4.5:1.
    static QPalette dark();
    static bool isLight(const QPalette& palette);

private:
    void follow(ColorScheme scheme);

    std::optional<QPalette> toolkit_;
};

} // namespace qm
