#pragma once
// The application's page commands and the tab web views' handlers.

#include "shell/core/shell.h"

namespace orvane::app {

// Adds the application's page commands to the shell's call registry: "create_tab_webview",
// "eval_in_webview" and "send_notification", each for the tab-strip page only and each run as a
// task on the shell's workers.
void register_commands(shell::Builder& builder);

// Download handler of tab web views: a save dialog for each request, a notification at the end.
bool on_tab_download(const shell::WebviewInfo& webview, shell::DownloadEvent& event);

// New-window handler of tab web views: every request is left to the browser's own pop-up.
shell::NewWindowAnswer on_tab_new_window(const std::string& url);

// Process-ended handler of tab web views: a console warning on the tab-strip page.
void on_tab_process_ended(const shell::WebviewInfo& webview, const std::string& address, bool reloaded);

}  // namespace orvane::app
