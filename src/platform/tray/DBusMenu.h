#pragma once

#include "platform/tray/SniTypes.h"
#include "platform/tray/StatusItem.h"

#include <QDBusContext>
#include <QObject>
#include <functional>
#include <map>
#include <vector>

namespace qm {

// The tray item's menu as a com.canonical.dbusmenu object: a root whose
// children are the entries of a StatusMenu. Each entry keeps its id while its
// key and kind stay, so a new menu reaches hosts as the property changes and
// layout changes that it really brings.
class DBusMenu final : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "com.canonical.dbusmenu")
    Q_PROPERTY(uint Version READ version CONSTANT)
    Q_PROPERTY(QString TextDirection READ textDirection CONSTANT)
    Q_PROPERTY(QString Status READ status CONSTANT)
    Q_PROPERTY(QStringList IconThemePath READ iconThemePath CONSTANT)

public:
    using QObject::QObject;

    uint version() const { return 3; }
    QString textDirection() const { return QStringLiteral("ltr"); }
    QString status() const { return QStringLiteral("normal"); }
    QStringList iconThemePath() const { return {}; }

    void setMenu(StatusMenu menu);
    void setMenuWillOpen(std::function<void()> handler) { willOpen_ = std::move(handler); }
    uint revision() const { return revision_; }

public slots:
    Q_SCRIPTABLE uint GetLayout(int parentId, int recursionDepth, const QStringList& propertyNames,
                                qm::DBusMenuLayoutItem& layout);
    Q_SCRIPTABLE qm::DBusMenuItemList GetGroupProperties(const QList<int>& ids,
                                                         const QStringList& propertyNames);
    Q_SCRIPTABLE QDBusVariant GetProperty(int id, const QString& name);
    Q_SCRIPTABLE void Event(int id, const QString& eventId, const QDBusVariant& data,
                            uint timestamp);
    Q_SCRIPTABLE QList<int> EventGroup(const qm::DBusMenuEventList& events);
    Q_SCRIPTABLE bool AboutToShow(int id);
    Q_SCRIPTABLE QList<int> AboutToShowGroup(const QList<int>& ids, QList<int>& idErrors);

signals:
    Q_SCRIPTABLE void ItemsPropertiesUpdated(const qm::DBusMenuItemList& updatedProps,
                                             const qm::DBusMenuItemKeysList& removedProps);
    Q_SCRIPTABLE void LayoutUpdated(uint revision, int parent);
    Q_SCRIPTABLE void ItemActivationRequested(int id, uint timestamp);

private:
    struct Node {
        int id = 0;
        QVariantMap properties;
        std::function<void()> action; // empty when picking it does nothing
    };

    bool exists(int id) const;
    QVariantMap propertiesOf(int id) const;
    DBusMenuLayoutItem layoutOf(int id, int depth, const QStringList& names) const;
    // Runs the entry's action, if any, on the next turn of the event loop.
    void click(int id);
    bool willOpen();
    // Answers the current call with an error instead of its result.
    void reject(const QString& message);

    std::vector<Node> nodes_;
    std::map<QString, int> ids_; // by key, occurrence and kind; never reused for another
    int nextId_ = 1;
    uint revision_ = 1;
    quint64 changes_ = 0; // menus that changed what hosts see
    std::function<void()> willOpen_;
};

} // namespace qm
