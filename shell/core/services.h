#pragma once
// The shell's built-in commands ("plugin:…"), run after the permission check.

#include <webkit2/webkit2.h>

#include <optional>
#include <string>

#include "core/shell.h"

namespace orvane::shell {

class Runtime;
struct ViewRecord;

// Runs one permitted built-in command and answers it (at once or later).
void run_plugin_command(Runtime& runtime, PageCall& call);

// Follows one download of a web view that has a download handler.
void connect_download(Runtime& runtime, ViewRecord& record, WebKitDownload* download);

// A desktop notification under the application identifier. Returns at once and holds no thread
// of the caller; `done` gets the outcome (none, or the error text) on the notifier's thread.
void send_notification(const std::string& app_name, const std::string& title, const std::string& body,
                       std::function<void(std::optional<std::string>)> done);

}  // namespace orvane::shell
