#pragma once

#include "platform/files/Bundle.h"

#include <QString>

namespace qm {

// The desktop entry and icon that put an installed bundle in the desktop's menu:
// <dataHome>/applications/<identifier>.desktop starting its executable, and
// <dataHome>/icons/hicolor/scalable/apps/<identifier>.svg from the bundle's icon.
class LauncherEntry {
public:
    // $XDG_DATA_HOME, or ~/.local/share when unset or not absolute.
    static QString dataHome();

    // Writes both, replacing earlier ones; false when the entry could not be written.
    static bool write(const Bundle& installed, const QString& dataHome);

    static QString entryText(const Bundle& installed);
    static QString entryPath(const Bundle& installed, const QString& dataHome);
    static QString iconPath(const Bundle& installed, const QString& dataHome);

    LauncherEntry() = delete;
};

} // namespace qm
