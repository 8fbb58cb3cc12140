// GLib's headers first: Qt's keywords would otherwise clash with their members.
// clang-format off
#include <gio/gio.h>
// clang-format on

#include "platform/events/GnomeSetting.h"

namespace qm {

// Reads one string key through GSettings and passes its changes to a single handler. The
// constructor looks up the schema and key first and leaves settings null if either is absent;
// value() then gives nothing and onChange() only stores its handler. GLib holds the State's raw
// address as signal data, so the State must stay in place on the heap until the destructor has
// disconnected the signal.
struct GnomeSetting::State {
    GSettings* settings = nullptr;
    QByteArray key;
    gulong handlerId = 0;
    std::function<void(const QString&)> handler;

    static void changed(GSettings*, const gchar*, gpointer self) {
        auto* state = static_cast<State*>(self);
        if (const auto text = read(state->settings, state->key); text && state->handler)
            state->handler(*text);
    }

    static std::optional<QString> read(GSettings* settings, const QByteArray& key) {
        GVariant* value = g_settings_get_value(settings, key.constData());
        std::optional<QString> text;
        if (g_variant_is_of_type(value, G_VARIANT_TYPE_STRING))
            text = QString::fromUtf8(g_variant_get_string(value, nullptr));
        // The string belongs to the variant, so it is copied into the QString before this
        // reference is given up.
        g_variant_unref(value);
        return text;
    }
};

GnomeSetting::GnomeSetting(const QString& schema, const QString& key)
    : state_(std::make_unique<State>()) {
    state_->key = key.toUtf8();
    // g_settings_new aborts the program for a schema it does not know: look first.
    GSettingsSchemaSource* source = g_settings_schema_source_get_default();
    if (!source)
        return;
    GSettingsSchema* found =
        g_settings_schema_source_lookup(source, schema.toUtf8().constData(), TRUE);
    if (!found)
        return;
    // Reading a key the schema lacks would abort too, so settings is only set once the key is
    // known to exist.
    if (g_settings_schema_has_key(found, state_->key.constData()))
        state_->settings = g_settings_new_full(found, nullptr, nullptr);
    g_settings_schema_unref(found);
}

GnomeSetting::~GnomeSetting() {
    if (!state_->settings)
        return;
    if (state_->handlerId)
        g_signal_handler_disconnect(state_->settings, state_->handlerId);
    g_object_unref(state_->settings);
}

bool GnomeSetting::available() const {
    return state_->settings != nullptr;
}

std::optional<QString> GnomeSetting::value() const {
    if (!state_->settings)
        return std::nullopt;
    return State::read(state_->settings, state_->key);
}

void GnomeSetting::onChange(std::function<void(const QString&)> handler) {
    state_->handler = std::move(handler);
    // A later call only swaps the handler: the one connection looks up state->handler at each
    // change.
    if (!state_->settings || state_->handlerId)
        return;
    // The detail after "::" limits the signal to this key, as in "changed::color-scheme".
    const QByteArray signal = "changed::" + state_->key;
    state_->handlerId = g_signal_connect(state_->settings, signal.constData(),
                                         G_CALLBACK(&State::changed), state_.get());
    // GSettings only announces keys that were read since it subscribed.
    State::read(state_->settings, state_->key);
}

} // namespace qm
