#pragma once

#include <QFileSystemWatcher>
#include <QObject>

namespace qm {

// Says when the colours a bar may be drawn in could have changed: the
// application's palette or theme, or KDE's colour scheme and Plasma theme
// files. Qt reads KDE's colour scheme only at start; in a KDE session a new
// scheme is laid over the application's palette here, so windows follow too.
class ThemeWatch final : public QObject {
    Q_OBJECT
public:
    explicit ThemeWatch(QObject* parent = nullptr);

signals:
    void changed();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void fileChanged();
    void followKdeScheme();

    QFileSystemWatcher files_;
    QByteArray kdeglobals_;
};

} // namespace qm
