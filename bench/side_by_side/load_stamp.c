/* Preloaded (LD_PRELOAD) into a WebKitGTK program: every time one of its web views finishes
 * loading a page, appends "finished <CLOCK_MONOTONIC ns> <address>" to the file named by
 * LOAD_STAMP_FILE. It joins the engine's "load-changed" signal of each web view on which the
 * program itself connects to that signal, ahead of the program's own handler, so the stamp is the
 * same event in every program and is not delayed by what the program does on it. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <fcntl.h>
#include <glib-object.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>
#include <unistd.h>

typedef gulong (*connect_fn)(gpointer, const gchar *, GCallback, gpointer, GClosureNotify, GConnectFlags);
typedef const gchar *(*uri_fn)(gpointer);

enum { LOAD_FINISHED = 3 }; /* WEBKIT_LOAD_FINISHED */

static connect_fn real_connect(void) {
  static connect_fn real;
  if (real == NULL) real = (connect_fn)dlsym(RTLD_NEXT, "g_signal_connect_data");
  return real;
}

static void on_load_changed(gpointer view, int event, gpointer data) {
  (void)data;
  if (event != LOAD_FINISHED) return;
  struct timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  const char *path = getenv("LOAD_STAMP_FILE");
  if (path == NULL) return;
  uri_fn get_uri = (uri_fn)dlsym(RTLD_DEFAULT, "webkit_web_view_get_uri");
  const char *uri = get_uri != NULL ? get_uri(view) : NULL;
  char line[4096];
  int length = snprintf(line, sizeof line, "finished %lld %s\n",
                        (long long)now.tv_sec * 1000000000LL + now.tv_nsec, uri != NULL ? uri : "");
  if (length <= 0) return;
  if ((size_t)length >= sizeof line) length = (int)sizeof line - 1;
  int fd = open(path, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
  if (fd < 0) return;
  ssize_t written = write(fd, line, (size_t)length);
  (void)written;
  close(fd);
}

gulong g_signal_connect_data(gpointer instance, const gchar *detailed_signal, GCallback handler, gpointer data,
                             GClosureNotify destroy_data, GConnectFlags flags) {
  connect_fn real = real_connect();
  if (detailed_signal != NULL && strcmp(detailed_signal, "load-changed") == 0 && G_IS_OBJECT(instance)) {
    GType web_view = g_type_from_name("WebKitWebView");
    if (web_view != 0 && g_type_is_a(G_OBJECT_TYPE(instance), web_view) &&
        g_object_get_data(G_OBJECT(instance), "load-stamp") == NULL) {
      g_object_set_data(G_OBJECT(instance), "load-stamp", GINT_TO_POINTER(1));
      real(instance, "load-changed", G_CALLBACK(on_load_changed), NULL, NULL, 0);
    }
  }
  return real(instance, detailed_signal, handler, data, destroy_data, flags);
}
