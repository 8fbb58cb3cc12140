/*
 * Translates the tray and menu structs to and from D-Bus messages. registerSniTypes hands QtDBus
 * the streaming operators, which it then calls when a message with one of these types is sent or
 * read. Each pair of operators goes through the fields in the same order, and that order with the
 * field types makes up the D-Bus signature, so a change on one side needs the same change on the
 * other and in the hosts' protocol.
 */
#include "platform/tray/SniTypes.h"

#include <QDBusMetaType>

namespace qm {

void registerSniTypes() {
    // The initialiser of a static local runs once, even with several threads calling, so later
    // calls do nothing.
    static const bool once = [] {
        // Records the << and >> of the type. The list types need their own entry, and Qt streams
        // them element by element with the operators of their struct.
        qDBusRegisterMetaType<SniPixmap>();
        qDBusRegisterMetaType<SniPixmapList>();
        qDBusRegisterMetaType<SniToolTip>();
        qDBusRegisterMetaType<DBusMenuLayoutItem>();
        qDBusRegisterMetaType<DBusMenuItem>();
        qDBusRegisterMetaType<DBusMenuItemList>();
        qDBusRegisterMetaType<DBusMenuItemKeys>();
        qDBusRegisterMetaType<DBusMenuItemKeysList>();
        qDBusRegisterMetaType<DBusMenuEvent>();
        qDBusRegisterMetaType<DBusMenuEventList>();
        // Signatures name the lists by their aliases, which QtDBus looks up by name.
        qRegisterMetaType<SniPixmapList>("qm::SniPixmapList");
        qRegisterMetaType<DBusMenuItemList>("qm::DBusMenuItemList");
        qRegisterMetaType<DBusMenuItemKeysList>("qm::DBusMenuItemKeysList");
        qRegisterMetaType<DBusMenuEventList>("qm::DBusMenuEventList");
        return true;
    }();
    (void)once;
}

// Width and height come before the pixels, as the receiver needs them to make sense of the bytes.
QDBusArgument& operator<<(QDBusArgument& arg, const SniPixmap& value) {
    arg.beginStructure();
    arg << value.width << value.height << value.bytes;
    arg.endStructure();
    return arg;
}

const QDBusArgument& operator>>(const QDBusArgument& arg, SniPixmap& value) {
    arg.beginStructure();
    arg >> value.width >> value.height >> value.bytes;
    arg.endStructure();
    return arg;
}

// The icon list sits between the icon name and the two texts, even when it is empty, since a D-Bus
// struct cannot leave a field out.
QDBusArgument& operator<<(QDBusArgument& arg, const SniToolTip& value) {
    arg.beginStructure();
    arg << value.iconName << value.icons << value.title << value.description;
    arg.endStructure();
    return arg;
}

const QDBusArgument& operator>>(const QDBusArgument& arg, SniToolTip& value) {
    arg.beginStructure();
    arg >> value.iconName >> value.icons >> value.title >> value.description;
    arg.endStructure();
    return arg;
}

QDBusArgument& operator<<(QDBusArgument& arg, const DBusMenuLayoutItem& value) {
    arg.beginStructure();
    arg << value.id << value.properties;
    // The element type is named up front so that a node without children still writes a well-typed
    // empty array.
    arg.beginArray(qMetaTypeId<QDBusVariant>());
    // Each child travels inside a variant, as a D-Bus signature cannot describe a struct that
    // contains itself. DBusMenu puts a DBusMenuLayoutItem into each one.
    for (const QDBusVariant& child : value.children)
        arg << child;
    arg.endArray();
    arg.endStructure();
    return arg;
}

const QDBusArgument& operator>>(const QDBusArgument& arg, DBusMenuLayoutItem& value) {
    arg.beginStructure();
    arg >> value.id >> value.properties;
    // Without this, reading into a value used before would add to its old children.
    value.children.clear();
    arg.beginArray();
    // The array carries no count to ask for, so it is read until its end; the children stay
    // wrapped in their variants.
    while (!arg.atEnd()) {
        QDBusVariant child;
        arg >> child;
        value.children.append(child);
    }
    arg.endArray();
    arg.endStructure();
    return arg;
}

// Same start as a layout item but without the children array, so the two are different types on
// the wire.
QDBusArgument& operator<<(QDBusArgument& arg, const DBusMenuItem& value) {
    arg.beginStructure();
    arg << value.id << value.properties;
    arg.endStructure();
    return arg;
}

const QDBusArgument& operator>>(const QDBusArgument& arg, DBusMenuItem& value) {
    arg.beginStructure();
    arg >> value.id >> value.properties;
    arg.endStructure();
    return arg;
}

// Carries names only, since a removed property has no value left to send.
QDBusArgument& operator<<(QDBusArgument& arg, const DBusMenuItemKeys& value) {
    arg.beginStructure();
    arg << value.id << value.names;
    arg.endStructure();
    return arg;
}

const QDBusArgument& operator>>(const QDBusArgument& arg, DBusMenuItemKeys& value) {
    arg.beginStructure();
    arg >> value.id >> value.names;
    arg.endStructure();
    return arg;
}

// The data field is a variant, so it must hold some valid value for the event to be sent, even
// where the receiver ignores it.
QDBusArgument& operator<<(QDBusArgument& arg, const DBusMenuEvent& value) {
    arg.beginStructure();
    arg << value.id << value.eventId << value.data << value.timestamp;
    arg.endStructure();
    return arg;
}

// Run for each element when QtDBus reads the list that EventGroup takes.
const QDBusArgument& operator>>(const QDBusArgument& arg, DBusMenuEvent& value) {
    arg.beginStructure();
    arg >> value.id >> value.eventId >> value.data >> value.timestamp;
    arg.endStructure();
    return arg;
}

} // namespace qm
