/* The smallest WebKitGTK program that shows pages as Orvane does: one 1024 x 768 window, web views
 * with compositing off, a persistent profile in the given folder, one web process per view (the
 * engine's default). It opens its first page at once; every line on standard input is another
 * address, opened in a new view that becomes the visible one (the others stay, hidden, like
 * background tabs).
 *   bare_webkit DATA_DIR ADDRESS */
#include <gtk/gtk.h>
#include <stdio.h>
#include <webkit2/webkit2.h>

typedef struct {
  WebKitWebContext *context;
  GtkWidget *stack;
  int views;
} Bare;

static void on_load_changed(WebKitWebView *view, WebKitLoadEvent event, gpointer data) {
  (void)view;
  (void)event;
  (void)data;
}

static void open_view(Bare *bare, const char *address) {
  WebKitSettings *settings = webkit_settings_new();
  webkit_settings_set_hardware_acceleration_policy(settings, WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
  GtkWidget *view = GTK_WIDGET(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", bare->context, "settings", settings, NULL));
  g_object_unref(settings);
  /* The load stamp joins the views on which the program connects to "load-changed". */
  g_signal_connect(view, "load-changed", G_CALLBACK(on_load_changed), NULL);
  char name[32];
  snprintf(name, sizeof name, "view-%d", ++bare->views);
  gtk_widget_show(view);
  gtk_stack_add_named(GTK_STACK(bare->stack), view, name);
  gtk_stack_set_visible_child(GTK_STACK(bare->stack), view);
  webkit_web_view_load_uri(WEBKIT_WEB_VIEW(view), address);
}

static gboolean on_input(GIOChannel *channel, GIOCondition condition, gpointer data) {
  (void)condition;
  gchar *line = NULL;
  gsize length = 0;
  GIOStatus status = g_io_channel_read_line(channel, &line, &length, NULL, NULL);
  if (status == G_IO_STATUS_NORMAL && line != NULL) {
    g_strstrip(line);
    if (*line != '\0') open_view(data, line);
  }
  g_free(line);
  return status == G_IO_STATUS_NORMAL || status == G_IO_STATUS_AGAIN;
}

int main(int argc, char **argv) {
  gtk_init(&argc, &argv);
  if (argc < 3) {
    fprintf(stderr, "usage: bare_webkit DATA_DIR ADDRESS\n");
    return 2;
  }
  Bare bare = {0};
  WebKitWebsiteDataManager *manager =
      webkit_website_data_manager_new("base-data-directory", argv[1], "base-cache-directory", argv[1], NULL);
  bare.context = webkit_web_context_new_with_website_data_manager(manager);
  g_object_unref(manager);
  webkit_web_context_set_cache_model(bare.context, WEBKIT_CACHE_MODEL_WEB_BROWSER);

  GtkWidget *window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_title(GTK_WINDOW(window), "bare WebKitGTK");
  gtk_window_set_default_size(GTK_WINDOW(window), 1024, 768);
  bare.stack = gtk_stack_new();
  gtk_container_add(GTK_CONTAINER(window), bare.stack);
  g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), NULL);
  open_view(&bare, argv[2]);
  gtk_widget_show_all(window);

  GIOChannel *input = g_io_channel_unix_new(0);
  g_io_add_watch(input, G_IO_IN | G_IO_HUP, on_input, &bare);
  gtk_main();
  return 0;
}
