/* The floor of the page call round trip: one window, one web view, and a script message handler
 * with reply, registered with webkit_user_content_manager_register_script_message_handler_with_reply,
 * that answers every message at once with a fixed text. The round-trip benchmark loads its page
 * (given as an address) in this program and in Orvane in the same run.
 *
 *   raw_reply URL
 *
 * The handler is named "bench"; its answer is the text Orvane's channel answers a call with no
 * value, so that both carry the same bytes back. A second handler, "bench_eval", first sends the
 * evaluation of "0" to a second web view, then answers the same way without waiting for the
 * evaluation to finish: the raw form of eval_in_webview into a tab, which answers once the
 * evaluation is handed to the tab's view. A third, "bench_notify", sends a desktop notification
 * with the D-Bus Notify call and answers when the notification service has answered: the raw form
 * of send_notification. Page console messages go to standard error. */
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

static const char REPLY_TEXT[] = "{\"ok\":true,\"value\":null}";

static gboolean on_message(WebKitUserContentManager *manager, JSCValue *message, WebKitScriptMessageReply *reply,
                           gpointer data) {
  (void)manager;
  (void)data;
  JSCValue *answer = jsc_value_new_string(jsc_value_get_context(message), REPLY_TEXT);
  webkit_script_message_reply_return_value(reply, answer);
  g_object_unref(answer);
  return TRUE;
}

static WebKitWebView *second_view;

static gboolean on_eval_message(WebKitUserContentManager *manager, JSCValue *message, WebKitScriptMessageReply *reply,
                                gpointer data) {
  webkit_web_view_evaluate_javascript(second_view, "0", -1, NULL, NULL, NULL, NULL, NULL);
  return on_message(manager, message, reply, data);
}

static GDBusConnection *session_bus;

static void on_notified(GObject *bus, GAsyncResult *result, gpointer data) {
  WebKitScriptMessageReply *reply = data;
  GError *error = NULL;
  GVariant *answer = g_dbus_connection_call_finish(G_DBUS_CONNECTION(bus), result, &error);
  if (answer) g_variant_unref(answer);
  if (error) {
    webkit_script_message_reply_return_error_message(reply, error->message);
    g_error_free(error);
  } else {
    JSCContext *context = jsc_context_new();
    JSCValue *text = jsc_value_new_string(context, REPLY_TEXT);
    webkit_script_message_reply_return_value(reply, text);
    g_object_unref(text);
    g_object_unref(context);
  }
  webkit_script_message_reply_unref(reply);
}

static gboolean on_notify_message(WebKitUserContentManager *manager, JSCValue *message, WebKitScriptMessageReply *reply,
                                  gpointer data) {
  (void)manager;
  (void)message;
  (void)data;
  GVariantBuilder actions, hints;
  g_variant_builder_init(&actions, G_VARIANT_TYPE("as"));
  g_variant_builder_init(&hints, G_VARIANT_TYPE("a{sv}"));
  g_dbus_connection_call(session_bus, "org.freedesktop.Notifications", "/org/freedesktop/Notifications",
                         "org.freedesktop.Notifications", "Notify",
                         g_variant_new("(susssasa{sv}i)", "raw reply", 0U, "", "Orvane bench", "round trip", &actions,
                                       &hints, -1),
                         G_VARIANT_TYPE("(u)"), G_DBUS_CALL_FLAGS_NONE, 5000, NULL, on_notified,
                         webkit_script_message_reply_ref(reply));
  return TRUE;
}

int main(int argc, char **argv) {
  if (argc < 2) {
    g_printerr("usage: %s URL\n", argv[0]);
    return 2;
  }
  gtk_init(&argc, &argv);
  WebKitUserContentManager *manager = webkit_user_content_manager_new();
  webkit_user_content_manager_register_script_message_handler_with_reply(manager, "bench", NULL);
  g_signal_connect(manager, "script-message-with-reply-received::bench", G_CALLBACK(on_message), NULL);
  webkit_user_content_manager_register_script_message_handler_with_reply(manager, "bench_eval", NULL);
  g_signal_connect(manager, "script-message-with-reply-received::bench_eval", G_CALLBACK(on_eval_message), NULL);
  session_bus = g_bus_get_sync(G_BUS_TYPE_SESSION, NULL, NULL);
  if (session_bus) {
    webkit_user_content_manager_register_script_message_handler_with_reply(manager, "bench_notify", NULL);
    g_signal_connect(manager, "script-message-with-reply-received::bench_notify", G_CALLBACK(on_notify_message), NULL);
  }

  /* The same engine settings as Orvane's web views. */
  WebKitSettings *settings = webkit_settings_new();
  webkit_settings_set_hardware_acceleration_policy(settings, WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
  webkit_settings_set_enable_write_console_messages_to_stdout(settings, TRUE);

  GtkWidget *window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_title(GTK_WINDOW(window), "raw reply");
  gtk_window_set_default_size(GTK_WINDOW(window), 1024, 768);
  GtkWidget *view =
      GTK_WIDGET(g_object_new(WEBKIT_TYPE_WEB_VIEW, "user-content-manager", manager, "settings", settings, NULL));
  /* The second view, as a tab view: a page of its own, in a web process of its own. */
  second_view = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "settings", settings, NULL));
  g_object_unref(settings);
  GtkWidget *box = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  gtk_box_pack_start(GTK_BOX(box), view, TRUE, TRUE, 0);
  gtk_box_pack_start(GTK_BOX(box), GTK_WIDGET(second_view), TRUE, TRUE, 0);
  gtk_container_add(GTK_CONTAINER(window), box);
  g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), NULL);
  webkit_web_view_load_uri(WEBKIT_WEB_VIEW(view), argv[1]);
  webkit_web_view_load_html(second_view, "<!doctype html><title>tab</title>", "http://127.0.0.1/");
  gtk_widget_show_all(window);
  gtk_main();
  return 0;
}
