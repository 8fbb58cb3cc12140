#pragma once

#include <QFileSystemWatcher>
#include <QObject>

namespace qm {

// Says when the colours a bar may be drawn in could have changed: the
// application's palette or theme, or KDE's colour scheme and Plasma theme
// files, which Qt itself does not reread while running.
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

    QFileSystemWatcher files_;
};

} // namespace qm
