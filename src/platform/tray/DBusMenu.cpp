#include "DBusMenu.h"

#include <QDBusConnection>

namespace qm {
namespace {

constexpr int rootId = 0;

QVariantMap rootProperties() {
    return {{QStringLiteral("children-display"), QStringLiteral("submenu")}};
}

} // namespace

void DBusMenu::reject(const QString& message) {
    if (calledFromDBus())
        sendErrorReply(QDBusError::InvalidArgs, message);
}

uint DBusMenu::GetLayout(int parentId, int, const QStringList&, DBusMenuLayoutItem& layout) {
    if (parentId != rootId)
        reject(QStringLiteral("No menu item %1").arg(parentId));
    layout = DBusMenuLayoutItem{rootId, rootProperties(), {}};
    return 1;
}

DBusMenuItemList DBusMenu::GetGroupProperties(const QList<int>& ids, const QStringList&) {
    DBusMenuItemList items;
    if (ids.isEmpty() || ids.contains(rootId))
        items.append(DBusMenuItem{rootId, rootProperties()});
    return items;
}

QDBusVariant DBusMenu::GetProperty(int id, const QString& name) {
    const QVariantMap properties = rootProperties();
    if (id != rootId || !properties.contains(name)) {
        reject(QStringLiteral("No property %1 on menu item %2").arg(name).arg(id));
        return QDBusVariant(QString());
    }
    return QDBusVariant(properties.value(name));
}

void DBusMenu::Event(int, const QString&, const QDBusVariant&, uint) {}

QList<int> DBusMenu::EventGroup(const DBusMenuEventList& events) {
    QList<int> errors;
    for (const DBusMenuEvent& event : events)
        if (event.id != rootId)
            errors.append(event.id);
    return errors;
}

bool DBusMenu::AboutToShow(int) {
    return false;
}

QList<int> DBusMenu::AboutToShowGroup(const QList<int>& ids, QList<int>& idErrors) {
    for (const int id : ids)
        if (id != rootId)
            idErrors.append(id);
    return {};
}

} // namespace qm
