#pragma once

#include <QString>
#include <functional>
#include <memory>
#include <optional>

namespace qm {

// One text key of a GSettings schema (GNOME's settings, usually in dconf), read
// and followed where no settings portal speaks for the desktop. A schema or key
// this system does not have reads as nothing and never changes.
class GnomeSetting final {
public:
    GnomeSetting(const QString& schema, const QString& key);
    ~GnomeSetting();
    GnomeSetting(const GnomeSetting&) = delete;
    GnomeSetting& operator=(const GnomeSetting&) = delete;

    bool available() const;
    std::optional<QString> value() const;
    // Called with the new value on every change, from the main loop.
    void onChange(std::function<void(const QString&)> handler);

private:
    struct State;
    std::unique_ptr<State> state_;
};

} // namespace qm
