#pragma once

#include <QDBusContext>
#include <QList>
#include <QObject>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>
#include <memory>
#include <optional>

class QTemporaryFile;

namespace qm {

// The desktop's bars where KWin is a Wayland compositor: the program runs on
// Xwayland there and the bars are no X windows, so KWin runs a short script
// that lists its dock windows and reports them back over D-Bus. Every bus
// call is asynchronous; until an answer comes, and when none does, no bar is
// known. Only the connection that loaded the script is heard.
class KWinBars final : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "app.quillmark.KWinBars")
public:
    explicit KWinBars(QObject* parent = nullptr);
    ~KWinBars() override;

    // Asks KWin for its bars again; `changed` follows an answer that differs.
    // One question at a time.
    void refresh();
    // The last known bar that holds `point`, in Qt's coordinates.
    std::optional<QRect> at(QPoint point) const;

    // The bars in a report, scaled from KWin's desktop to `desktop` (Qt's
    // virtual desktop), or nothing for a report that is not one.
    static std::optional<QList<QRect>> parse(const QString& report, QSize desktop);

public Q_SLOTS:
    // What the script sends.
    Q_SCRIPTABLE void report(const QString& json);

Q_SIGNALS:
    void changed();

private:
    void load();
    void finish();

    QList<QRect> bars_;
    std::unique_ptr<QTemporaryFile> script_;
    QString plugin_; // the script KWin holds for the question under way
    QString kwin_;   // KWin's own name on the bus, the only one whose report counts
    int asked_ = 0;
    bool noKWin_ = false; // the desktop has no KWin on the bus
    bool registered_ = false;
};

} // namespace qm
