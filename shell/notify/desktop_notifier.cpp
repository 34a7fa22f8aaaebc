#include "notify/desktop_notifier.h"

#include <gio/gio.h>

namespace orvane {
namespace {

constexpr const char* NOTIFY_SERVICE = "org.freedesktop.Notifications";
constexpr const char* NOTIFY_PATH = "/org/freedesktop/Notifications";
constexpr const char* NOTIFY_INTERFACE = "org.freedesktop.Notifications";

// D-Bus strings must be UTF-8; a stray invalid byte becomes U+FFFD instead of failing the call.
GVariant* utf8_string(const std::string& text) {
    gchar* valid = g_utf8_make_valid(text.c_str(), -1);
    GVariant* value = g_variant_new_string(valid);
    g_free(valid);
    return value;
}

std::string take_error(GError* error) {
    std::string text = error != nullptr && error->message != nullptr ? error->message : "unknown error";
    g_clear_error(&error);
    return text;
}

}  // namespace

std::optional<std::string> send_desktop_notification(const std::string& app_name,
                                                     const std::string& title,
                                                     const std::string& body) {
    GError* error = nullptr;
    GDBusConnection* connection = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error);
    if (connection == nullptr) {
        return take_error(error);
    }
    // The shared session connection would otherwise end the whole process when the bus goes away.
    g_dbus_connection_set_exit_on_close(connection, FALSE);

    GVariantBuilder actions;
    g_variant_builder_init(&actions, G_VARIANT_TYPE("as"));
    GVariantBuilder hints;
    g_variant_builder_init(&hints, G_VARIANT_TYPE("a{sv}"));
    // app_name, replaces_id, app_icon, summary, body, actions, hints, expire_timeout
    GVariant* parameters = g_variant_new("(@sus@s@s@as@a{sv}i)", utf8_string(app_name), 0U, "",
                                         utf8_string(title), utf8_string(body),
                                         g_variant_builder_end(&actions),
                                         g_variant_builder_end(&hints), -1);
    GVariant* reply = g_dbus_connection_call_sync(connection, NOTIFY_SERVICE, NOTIFY_PATH,
                                                  NOTIFY_INTERFACE, "Notify", parameters,
                                                  G_VARIANT_TYPE("(u)"), G_DBUS_CALL_FLAGS_NONE,
                                                  NOTIFY_TIMEOUT_MS, nullptr, &error);
    g_object_unref(connection);
    if (reply == nullptr) {
        return take_error(error);
    }
    g_variant_unref(reply);
    return std::nullopt;
}

}  // namespace orvane
