/*
 * Serves a flat menu to D-Bus hosts and tells them what changed. setMenu turns entries into nodes
 * with stable ids, compares them with the previous nodes and emits property or layout signals; the
 * query slots answer from the stored nodes. A click looks up its node and queues the action, while
 * AboutToShow first lets the willOpen_ handler rebuild the menu and uses changes_ to report
 * whether hosts must read it again.
 */
#include "platform/tray/DBusMenu.h"

#include <QMetaObject>
#include <algorithm>

namespace qm {
namespace {

// Entry ids start at 1 (nextId_), so none can collide with the root.
constexpr int rootId = 0;

QVariantMap rootProperties() {
    return {{QStringLiteral("children-display"), QStringLiteral("submenu")}};
}

// Hosts read a single '_' as the mark of a mnemonic.
QString escapedLabel(QString label) {
    return label.replace(QLatin1Char('_'), QStringLiteral("__"));
}

QVariantMap propertiesOf(const MenuEntry& entry) {
    using Kind = MenuEntry::Kind;
    QVariantMap properties{{QStringLiteral("visible"), true}};
    if (entry.kind == Kind::separator) {
        properties.insert(QStringLiteral("type"), QStringLiteral("separator"));
        return properties;
    }
    properties.insert(QStringLiteral("type"), QStringLiteral("standard"));
    properties.insert(QStringLiteral("label"), escapedLabel(entry.label));
    // A text entry is sent as disabled whatever its own flag says, since it has nothing to pick.
    properties.insert(QStringLiteral("enabled"), entry.kind != Kind::text && entry.enabled);
    if (entry.kind == Kind::toggle || entry.kind == Kind::choice) {
        properties.insert(QStringLiteral("toggle-type"), entry.kind == Kind::toggle
                                                             ? QStringLiteral("checkmark")
                                                             : QStringLiteral("radio"));
        properties.insert(QStringLiteral("toggle-state"), entry.checked ? 1 : 0);
    }
    return properties;
}

// An empty name list asks for every property; names the item lacks are skipped without an error.
QVariantMap filtered(const QVariantMap& properties, const QStringList& names) {
    if (names.isEmpty())
        return properties;
    QVariantMap result;
    for (const QString& name : names)
        if (properties.contains(name))
            result.insert(name, properties.value(name));
    return result;
}

} // namespace

void DBusMenu::setMenu(StatusMenu menu) {
    std::vector<Node> next;
    next.reserve(menu.size());
    std::map<QString, int> seen;
    for (MenuEntry& entry : menu) {
        // Entries sharing a key are told apart by their order, so none is lost.
        const QString identity = QStringLiteral("%1\n%2\n%3")
                                     .arg(entry.key)
                                     .arg(seen[entry.key]++)
                                     .arg(static_cast<int>(entry.kind));
        // An identity seen before gets its old id, even if the entry was absent for a while,
        // because ids_ is not pruned. Two entries of one kind with key "a" become (a, 0) and (a,
        // 1); if the first goes away, the second becomes (a, 0) and takes over its id.
        auto [it, added] = ids_.try_emplace(identity, nextId_);
        if (added)
            ++nextId_;
        const bool active = entry.kind != MenuEntry::Kind::text &&
                            entry.kind != MenuEntry::Kind::separator && entry.enabled;
        // Inactive entries store no action, so click ignores them even when a host sends the
        // event.
        next.push_back(
            Node{it->second, qm::propertiesOf(entry), active ? std::move(entry.action) : nullptr});
    }

    // Compares ids in order and also the lengths, so an added, removed or moved entry counts as a
    // layout change, but a new label does not.
    const bool sameLayout = std::equal(next.begin(), next.end(), nodes_.begin(), nodes_.end(),
                                       [](const Node& a, const Node& b) { return a.id == b.id; });
    DBusMenuItemList updated;
    DBusMenuItemKeysList removed;
    for (const Node& node : next) {
        const auto old = std::find_if(nodes_.begin(), nodes_.end(),
                                      [&](const Node& n) { return n.id == node.id; });
        if (old == nodes_.end())
            continue; // new ids are read in full by hosts
        QVariantMap changed;
        // A key the old node lacks reads as an invalid QVariant, which differs from the new value
        // and is therefore reported as changed.
        for (auto it = node.properties.begin(); it != node.properties.end(); ++it)
            if (old->properties.value(it.key()) != it.value())
                changed.insert(it.key(), it.value());
        QStringList gone;
        for (auto it = old->properties.begin(); it != old->properties.end(); ++it)
            if (!node.properties.contains(it.key()))
                gone.append(it.key());
        if (!changed.isEmpty())
            updated.append(DBusMenuItem{node.id, changed});
        if (!gone.isEmpty())
            removed.append(DBusMenuItemKeys{node.id, gone});
    }
    // Replaced before the signals go out, so whoever reacts to them by querying reads the new
    // menu.
    nodes_ = std::move(next);

    if (!updated.isEmpty() || !removed.isEmpty())
        emit ItemsPropertiesUpdated(updated, removed);
    if (!sameLayout) {
        // Raised before the signal, so hosts are told the same number that GetLayout returns.
        ++revision_;
        emit LayoutUpdated(revision_, rootId);
    }
    // A menu that differs only in its actions is stored without a signal and without a count here,
    // as hosts see no difference.
    if (!sameLayout || !updated.isEmpty() || !removed.isEmpty())
        ++changes_;
}

bool DBusMenu::exists(int id) const {
    return id == rootId ||
           std::any_of(nodes_.begin(), nodes_.end(), [id](const Node& n) { return n.id == id; });
}

QVariantMap DBusMenu::propertiesOf(int id) const {
    if (id == rootId)
        return rootProperties();
    for (const Node& node : nodes_)
        if (node.id == id)
            return node.properties;
    return {};
}

// Entries have no children of their own, so every depth other than 0, negative ones included,
// yields the whole menu.
DBusMenuLayoutItem DBusMenu::layoutOf(int id, int depth, const QStringList& names) const {
    DBusMenuLayoutItem item{id, filtered(propertiesOf(id), names), {}};
    if (id == rootId && depth != 0)
        for (const Node& node : nodes_)
            item.children.append(QDBusVariant(QVariant::fromValue(
                DBusMenuLayoutItem{node.id, filtered(node.properties, names), {}})));
    return item;
}

void DBusMenu::click(int id) {
    const auto node =
        std::find_if(nodes_.begin(), nodes_.end(), [id](const Node& n) { return n.id == id; });
    // The host's call is answered first; the menu may be rebuilt by then.
    if (node != nodes_.end() && node->action)
        QMetaObject::invokeMethod(
            this, [action = node->action] { action(); }, Qt::QueuedConnection);
}

// Relies on the handler calling setMenu before it returns. If changes_ goes from 4 to 5 the answer
// is true; if the handler sets an identical menu it stays at 4 and the answer is false.
bool DBusMenu::willOpen() {
    const quint64 before = changes_;
    if (willOpen_)
        willOpen_();
    return changes_ != before;
}

// The slots can also be called directly in the process, where there is no message to reply to; the
// caller then gets just the return value.
void DBusMenu::reject(const QString& message) {
    if (calledFromDBus())
        sendErrorReply(QDBusError::InvalidArgs, message);
}

uint DBusMenu::GetLayout(int parentId, int recursionDepth, const QStringList& propertyNames,
                         DBusMenuLayoutItem& layout) {
    if (!exists(parentId))
        reject(QStringLiteral("No menu item %1").arg(parentId));
    else
        layout = layoutOf(parentId, recursionDepth, propertyNames);
    return revision_;
}

DBusMenuItemList DBusMenu::GetGroupProperties(const QList<int>& ids,
                                              const QStringList& propertyNames) {
    // Ids of entries gone in the meantime are left out, as the caller may not know yet.
    DBusMenuItemList items;
    // Unknown ids lead to an error only when none of the requested ones exists; an empty request
    // gets an empty list.
    for (const int id : ids)
        if (exists(id))
            items.append(DBusMenuItem{id, filtered(propertiesOf(id), propertyNames)});
    if (!ids.isEmpty() && items.isEmpty())
        reject(QStringLiteral("No such menu items"));
    return items;
}

QDBusVariant DBusMenu::GetProperty(int id, const QString& name) {
    const QVariantMap properties = propertiesOf(id);
    // propertiesOf gives an empty map for an unknown id, so both a missing item and a missing
    // property end here.
    if (!exists(id) || !properties.contains(name)) {
        reject(QStringLiteral("No property %1 on menu item %2").arg(name).arg(id));
        return QDBusVariant(QString());
    }
    return QDBusVariant(properties.value(name));
}

void DBusMenu::Event(int id, const QString& eventId, const QDBusVariant&, uint) {
    // Events other than "clicked" are accepted and ignored for known ids.
    if (!exists(id))
        reject(QStringLiteral("No menu item %1").arg(id));
    else if (eventId == QLatin1String("clicked"))
        click(id);
}

QList<int> DBusMenu::EventGroup(const DBusMenuEventList& events) {
    QList<int> errors;
    for (const DBusMenuEvent& event : events) {
        if (!exists(event.id))
            errors.append(event.id);
        else if (event.eventId == QLatin1String("clicked"))
            click(event.id);
    }
    // With only item 1 present, events for 1 and 99 click item 1 and return 99, while an event for
    // 99 alone is answered with an error.
    if (!events.isEmpty() && errors.size() == events.size())
        reject(QStringLiteral("No such menu items"));
    return errors;
}

bool DBusMenu::AboutToShow(int id) {
    if (!exists(id)) {
        reject(QStringLiteral("No menu item %1").arg(id));
        return false;
    }
    // Only the root can need an update; for an entry the handler is not run.
    return id == rootId && willOpen();
}

// Unlike AboutToShow, this reports unknown ids through idErrors and sends no error reply, even if
// all are unknown.
QList<int> DBusMenu::AboutToShowGroup(const QList<int>& ids, QList<int>& idErrors) {
    QList<int> updatesNeeded;
    for (const int id : ids) {
        if (!exists(id))
            idErrors.append(id);
        else if (id == rootId && willOpen())
            updatesNeeded.append(rootId);
    }
    return updatesNeeded;
}

} // namespace qm
