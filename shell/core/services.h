#pragma once
// The shell's built-in commands ("plugin:…"): each joins the call registry under its name, with
// the gate that the application gave for them.

#include <webkit2/webkit2.h>

#include <optional>
#include <string>

#include "shell/core/shell.h"

namespace orvane::shell {

class CallRegistry;
class Runtime;
struct ViewRecord;

// Adds the built-in commands (the dialog and notification services only when the builder
// registered them) and, for any other "plugin:" name, an answer that it is not available.
void register_services(CallRegistry& registry, Runtime& runtime, const CallGate& gate);

// Follows one download of a web view that has a download handler.
void connect_download(Runtime& runtime, ViewRecord& record, WebKitDownload* download);

// A desktop notification under the application identifier. Returns at once and holds no thread
// of the caller; `done` gets the outcome on the notifier's thread.
void send_notification(const std::string& app_name, const std::string& title, const std::string& body,
                       std::function<void(Status)> done);

}  // namespace orvane::shell
