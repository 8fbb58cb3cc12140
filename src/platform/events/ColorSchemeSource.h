#pragma once

#include <QDBusConnection>
#include <QDBusVariant>
#include <QObject>
#include <memory>
#include <optional>

class OrgFreedesktopPortalSettingsInterface;

namespace qm {

class GnomeSetting;

enum class ColorScheme { noPreference, dark, light };

// The colour scheme the user chose for the desktop, as the settings portal
// (org.freedesktop.appearance color-scheme) tells it, followed live. Where no
// portal answers within a second, GNOME's own key (org.gnome.desktop.interface
// color-scheme) stands in; with neither it stays noPreference, which leaves the
// toolkit's own colours alone.
class ColorSchemeSource final : public QObject {
    Q_OBJECT
public:
    explicit ColorSchemeSource(const QDBusConnection& bus, QObject* parent = nullptr);
    ~ColorSchemeSource() override;

    // Asks the portal; the answer, like every later change, comes as changed().
    void start();
    // How long the portal has to answer before GNOME's key is read instead.
    static constexpr int portalPatienceMs = 1000;
    ColorScheme current() const { return current_; }

    // The scheme a portal value stands for: 1 dark, 2 light, anything else none.
    static ColorScheme fromPortalValue(const QVariant& value);
    // The same from GNOME's key ("prefer-dark", "prefer-light", "default"); nothing
    // for a value that is not text.
    static std::optional<ColorScheme> fromGnomeValue(const QVariant& value);

signals:
    void changed(qm::ColorScheme scheme);

private slots:
    void settingChanged(const QString& group, const QString& key, const QDBusVariant& value);

private:
    void read(bool legacy);
    void follow();
    void useGnomeKey();
    void set(ColorScheme scheme);

    OrgFreedesktopPortalSettingsInterface* portal_;
    std::unique_ptr<GnomeSetting> gnomeKey_;
    bool portalAnswered_ = false;
    ColorScheme current_ = ColorScheme::noPreference;
    bool changeSeen_ = false;
    bool following_ = false;
};

} // namespace qm
