// A notification service for tests: owns org.freedesktop.Notifications on the session bus
// and appends every Notify call as one JSON line {"app_name","summary","body"} to a file.
//
//   notify-recorder [--hang] FILE
//
// Prints "ready" once the name is owned. With --hang, Notify calls are recorded but never
// answered, so callers run into their timeout.

#include <cstdio>
#include <string>
#include <vector>

#include <gio/gio.h>
#include <glib-unix.h>
#include <nlohmann/json.hpp>

#include "introspection.h"  // INTROSPECTION_XML, generated from notifications.xml

namespace {

// Records desktop notifications for tests by owning org.freedesktop.Notifications on the session
// bus and running a GLib main loop. main opens the output file, parses the introspection XML,
// installs SIGTERM/SIGINT handlers and requests the name. All callbacks share one Recorder through
// their user data. GIO reports bus acquisition before name acquisition, so the object is
// registered before "ready" is printed. Losing the name, a failed registration or a signal quits
// the loop, and main then releases the name, drops the held calls and closes the file.
struct Recorder {
    FILE* file = nullptr;
    bool hang = false;
    guint32 next_id = 1;
    GMainLoop* loop = nullptr;
    GDBusNodeInfo* node = nullptr;
    std::vector<GDBusMethodInvocation*> held;  // unanswered calls in --hang mode
    int exit_code = 0;
};

void record(Recorder& recorder, GVariant* parameters) {
    const gchar* app_name = nullptr;
    const gchar* summary = nullptr;
    const gchar* body = nullptr;
    // Notify's arguments are matched by position: children 0, 3 and 4 are the app name, summary
    // and body. "&s" borrows pointers into parameters, so they stay valid only while that GVariant
    // lives.
    g_variant_get_child(parameters, 0, "&s", &app_name);
    g_variant_get_child(parameters, 3, "&s", &summary);
    g_variant_get_child(parameters, 4, "&s", &body);
    // ordered_json keeps insertion order, so every line reads app_name, summary, body.
    const nlohmann::ordered_json line = {{"app_name", app_name}, {"summary", summary}, {"body", body}};
    std::fputs((line.dump() + "\n").c_str(), recorder.file);
    // Flushing after each line lets a test read the file while the service is still running.
    std::fflush(recorder.file);
}

void on_method_call(GDBusConnection*, const gchar*, const gchar*, const gchar*,
                    const gchar* method, GVariant* parameters, GDBusMethodInvocation* invocation,
                    gpointer data) {
    auto& recorder = *static_cast<Recorder*>(data);
    const std::string name = method;
    if (name == "Notify") {
        record(recorder, parameters);
        if (recorder.hang) {
            // The extra reference keeps the invocation alive without a reply. main unrefs it after
            // the loop, so the caller only ever sees its own timeout.
            recorder.held.push_back(static_cast<GDBusMethodInvocation*>(g_object_ref(invocation)));
            return;
        }
        // Ids start at 1 and grow with each answered Notify; held calls use no id.
        g_dbus_method_invocation_return_value(invocation, g_variant_new("(u)", recorder.next_id++));
    } else if (name == "GetCapabilities") {
        // "^as" needs a NULL-terminated string array.
        const gchar* capabilities[] = {"body", nullptr};
        g_dbus_method_invocation_return_value(invocation,
                                              g_variant_new("(^as)", capabilities));
    } else if (name == "GetServerInformation") {
        g_dbus_method_invocation_return_value(
            invocation, g_variant_new("(ssss)", "notify-recorder", "Orvane", "1.0", "1.2"));
    } else if (name == "CloseNotification") {
        g_dbus_method_invocation_return_value(invocation, nullptr);
    } else {
        g_dbus_method_invocation_return_error(invocation, G_DBUS_ERROR, G_DBUS_ERROR_UNKNOWN_METHOD,
                                              "Unknown method %s", method);
    }
}

// Only method calls are handled; the property getter and setter are null.
const GDBusInterfaceVTable VTABLE = {on_method_call, nullptr, nullptr, {}};

void on_bus_acquired(GDBusConnection* connection, const gchar*, gpointer data) {
    auto& recorder = *static_cast<Recorder*>(data);
    GError* error = nullptr;
    // Uses the first interface in the parsed XML; a return of 0 means failure and error is set.
    const guint id = g_dbus_connection_register_object(
        connection, "/org/freedesktop/Notifications", recorder.node->interfaces[0], &VTABLE,
        &recorder, nullptr, &error);
    if (id == 0) {
        std::fprintf(stderr, "notify-recorder: %s\n", error->message);
        g_clear_error(&error);
        // The failure code reaches main's return once the loop stops.
        recorder.exit_code = 1;
        g_main_loop_quit(recorder.loop);
    }
}

void on_name_acquired(GDBusConnection*, const gchar*, gpointer) {
    std::puts("ready");
    // stdout to a pipe is fully buffered, so without this flush a waiting test would not see
    // "ready".
    std::fflush(stdout);
}

void on_name_lost(GDBusConnection* connection, const gchar* name, gpointer data) {
    auto& recorder = *static_cast<Recorder*>(data);
    // A null connection means no session bus could be reached.
    std::fprintf(stderr, "notify-recorder: %s %s\n", name,
                 connection == nullptr ? "no session bus" : "is owned by another service");
    recorder.exit_code = 1;
    g_main_loop_quit(recorder.loop);
}

gboolean on_signal(gpointer data) {
    g_main_loop_quit(static_cast<Recorder*>(data)->loop);
    // The source is removed, so the handler runs at most once.
    return G_SOURCE_REMOVE;
}

}  // namespace

int main(int argc, char** argv) {
    Recorder recorder;
    const char* path = nullptr;
    // --hang may appear anywhere; only the first other argument becomes the path, later ones are
    // ignored.
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--hang") {
            recorder.hang = true;
        } else if (path == nullptr) {
            path = argv[i];
        }
    }
    if (path == nullptr) {
        std::fputs("usage: notify-recorder [--hang] FILE\n", stderr);
        return 2;
    }
    // Append mode keeps lines from earlier runs.
    recorder.file = std::fopen(path, "a");
    if (recorder.file == nullptr) {
        std::perror(path);
        return 1;
    }
    recorder.node = g_dbus_node_info_new_for_xml(INTROSPECTION_XML, nullptr);
    recorder.loop = g_main_loop_new(nullptr, FALSE);
    g_unix_signal_add(SIGTERM, on_signal, &recorder);
    g_unix_signal_add(SIGINT, on_signal, &recorder);

    // DO_NOT_QUEUE makes a taken name end in on_name_lost instead of waiting for it.
    const guint owner = g_bus_own_name(G_BUS_TYPE_SESSION, "org.freedesktop.Notifications",
                                       G_BUS_NAME_OWNER_FLAGS_DO_NOT_QUEUE, on_bus_acquired,
                                       on_name_acquired, on_name_lost, &recorder, nullptr);
    g_main_loop_run(recorder.loop);

    g_bus_unown_name(owner);
    for (GDBusMethodInvocation* invocation : recorder.held) {
        g_object_unref(invocation);
    }
    g_main_loop_unref(recorder.loop);
    g_dbus_node_info_unref(recorder.node);
    std::fclose(recorder.file);
    return recorder.exit_code;
}
