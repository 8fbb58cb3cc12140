/*
 * Puts popup panels among the children that assistive tools see under the application. A factory
 * hands Qt a replacement for its application interface, which numbers Qt's own children first and
 * the panels after them. Counting, lookup by index and reverse lookup share one search of the
 * top-level widgets, made afresh on every call, so an index holds only while the windows stay the
 * same.
 */
#include "platform/panel/PanelAccessibility.h"

#include "platform/panel/PanelWindow.h"

#include <QAccessibleObject>
#include <QAccessibleWidget>
#include <QApplication>

namespace qm {
namespace {

// The application with its popup panels among its windows.
class ApplicationWithPanels final : public QAccessibleApplication {
public:
    int childCount() const override {
        return QAccessibleApplication::childCount() + static_cast<int>(panels().size());
    }

    QAccessibleInterface* child(int index) const override {
        const int own = QAccessibleApplication::childCount();
        if (index < own)
            return QAccessibleApplication::child(index);
        // With 2 children of Qt's own and 1 panel, index 2 becomes 0 and gives the panel; index 3
        // becomes 1 and gives null.
        const QWidgetList extra = panels();
        index -= own;
        return index < extra.size() ? QAccessible::queryAccessibleInterface(extra.at(index))
                                    : nullptr;
    }

    int indexOfChild(const QAccessibleInterface* child) const override {
        if (const int index = QAccessibleApplication::indexOfChild(child); index >= 0)
            return index;
        const auto index = panels().indexOf(qobject_cast<QWidget*>(child->object()));
        return index < 0 ? -1 : QAccessibleApplication::childCount() + static_cast<int>(index);
    }

private:
    // The panels Qt's own list leaves out.
    static QWidgetList panels() {
        QWidgetList found;
        // Panels of other window types are left to Qt's list, so that none appears twice.
        for (QWidget* w : QApplication::topLevelWidgets())
            if (qobject_cast<PanelWindow*>(w) && w->windowType() == Qt::Popup && w->windowHandle())
                found.append(w);
        return found;
    }
};

QAccessibleInterface* panelFactory(const QString& className, QObject* object) {
    if (className == QLatin1String("QApplication") && object == qApp)
        return new ApplicationWithPanels;
    if (className == QLatin1String("qm::PanelWindow")) {
        auto* panel = static_cast<QWidget*>(object);
        // A panel at the item is a dialog; an ordinary top-level window, a window.
        return new QAccessibleWidget(
            panel, panel->windowType() == Qt::Window ? QAccessible::Window : QAccessible::Dialog);
    }
    // Null lets Qt go on to its other factories.
    return nullptr;
}

} // namespace

void installPanelAccessibility() {
    // Qt keeps a factory once however often it is installed, so every PanelWindow constructor can
    // call this.
    QAccessible::installFactory(panelFactory);
}

} // namespace qm
