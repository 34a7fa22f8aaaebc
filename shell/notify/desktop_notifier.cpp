#include "shell/notify/desktop_notifier.h"

#include <gio/gio.h>

#include <memory>

namespace orvane::notify {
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

// One notification on its way: from the connection to the bus, through the Notify call, to its
// outcome. Owned by the GIO callbacks that carry it; lives on the notifier thread only.
struct Notification {
    std::string app_name;
    std::string title;
    std::string body;
    NotifyDone done;
    // Connecting to the bus has no timeout of its own. The timer answers the caller in its place;
    // the connection attempt itself is left to finish (cancelling it could spoil the process's
    // shared bus connection), and the notification is then dropped.
    GSource* connect_timer = nullptr;
    bool answered = false;

    ~Notification() { stop_connect_timer(); }

    void stop_connect_timer() {
        if (connect_timer != nullptr) {
            g_source_destroy(connect_timer);
            g_source_unref(connect_timer);
            connect_timer = nullptr;
        }
    }

    void finish(Status outcome) {
        if (answered) return;
        answered = true;
        if (done) done(std::move(outcome));
    }
};

GVariant* notify_parameters(const Notification& n) {
    GVariantBuilder actions;
    g_variant_builder_init(&actions, G_VARIANT_TYPE("as"));
    GVariantBuilder hints;
    g_variant_builder_init(&hints, G_VARIANT_TYPE("a{sv}"));
    // app_name, replaces_id, app_icon, summary, body, actions, hints, expire_timeout
    return g_variant_new("(@sus@s@s@as@a{sv}i)", utf8_string(n.app_name), 0U, "", utf8_string(n.title),
                         utf8_string(n.body), g_variant_builder_end(&actions), g_variant_builder_end(&hints), -1);
}

void on_reply(GObject* source, GAsyncResult* result, gpointer data) {
    std::unique_ptr<Notification> n(static_cast<Notification*>(data));
    GError* error = nullptr;
    GVariant* reply = g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, &error);
    if (reply == nullptr) {
        n->finish(fail(take_error(error)));
        return;
    }
    g_variant_unref(reply);
    n->finish(Status{});
}

// The session connection of the last notification, kept on the notifier thread so that the next
// one goes straight to its Notify call; a connection that has closed since is fetched anew.
GDBusConnection* g_connection = nullptr;

void call_notify(GDBusConnection* connection, std::unique_ptr<Notification> n) {
    Notification* pending = n.release();
    g_dbus_connection_call(connection, NOTIFY_SERVICE, NOTIFY_PATH, NOTIFY_INTERFACE, "Notify",
                           notify_parameters(*pending), G_VARIANT_TYPE("(u)"), G_DBUS_CALL_FLAGS_NONE,
                           NOTIFY_TIMEOUT_MS, nullptr, on_reply, pending);
}

void on_bus(GObject*, GAsyncResult* result, gpointer data) {
    std::unique_ptr<Notification> n(static_cast<Notification*>(data));
    n->stop_connect_timer();
    GError* error = nullptr;
    GDBusConnection* connection = g_bus_get_finish(result, &error);
    if (connection == nullptr) {
        n->finish(fail(take_error(error)));
        return;
    }
    // The shared session connection would otherwise end the whole process when the bus goes away.
    g_dbus_connection_set_exit_on_close(connection, FALSE);
    if (g_connection != nullptr) g_object_unref(g_connection);
    g_connection = connection;
    // The caller that has been told that it failed is not shown late.
    if (!n->answered) call_notify(connection, std::move(n));
}

gboolean on_connect_timeout(gpointer data) {
    auto* n = static_cast<Notification*>(data);
    n->finish(fail("no answer from the session bus within " + std::to_string(NOTIFY_TIMEOUT_MS) + " ms"));
    return G_SOURCE_REMOVE;
}

gboolean start(gpointer data) {
    auto* n = static_cast<Notification*>(data);
    if (g_connection != nullptr && !g_dbus_connection_is_closed(g_connection)) {
        call_notify(g_connection, std::unique_ptr<Notification>(n));
        return G_SOURCE_REMOVE;
    }
    n->connect_timer = g_timeout_source_new(NOTIFY_TIMEOUT_MS);
    g_source_set_callback(n->connect_timer, on_connect_timeout, n, nullptr);
    g_source_attach(n->connect_timer, g_main_context_get_thread_default());
    g_bus_get(G_BUS_TYPE_SESSION, nullptr, on_bus, n);
    return G_SOURCE_REMOVE;
}

// The thread that carries every notification's D-Bus traffic, with a main context of its own.
// It lives as long as the process, like the shared bus connection it uses.
class NotifierThread {
public:
    static NotifierThread& get() {
        static NotifierThread* instance = new NotifierThread();
        return *instance;
    }

    // Queues the notification on the notifier thread; never runs it on the calling thread.
    void post(std::unique_ptr<Notification> n) {
        GSource* source = g_idle_source_new();
        g_source_set_callback(source, start, n.release(), nullptr);
        g_source_attach(source, m_context);
        g_source_unref(source);
    }

private:
    NotifierThread() : m_context(g_main_context_new()) {
        g_thread_unref(g_thread_new("orvane-notify", run, m_context));
    }

    static gpointer run(gpointer data) {
        auto* context = static_cast<GMainContext*>(data);
        // Async GIO calls made here report back to this context.
        g_main_context_push_thread_default(context);
        GMainLoop* loop = g_main_loop_new(context, FALSE);
        g_main_loop_run(loop);
        return nullptr;
    }

    GMainContext* m_context;
};

}  // namespace

void send_desktop_notification(const std::string& app_name, const std::string& title, const std::string& body,
                               NotifyDone done) {
    auto n = std::make_unique<Notification>();
    n->app_name = app_name;
    n->title = title;
    n->body = body;
    n->done = std::move(done);
    NotifierThread::get().post(std::move(n));
}

}  // namespace orvane::notify
