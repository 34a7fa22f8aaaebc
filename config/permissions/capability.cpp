#include "config/permissions/capability.h"

namespace orvane::permissions {

Capability default_capability() {
    Capability capability;
    capability.identifier = "default";
    capability.local = true;
    capability.windows = {"main", "tab-*"};
    capability.permissions = {
        "core:default",
        "notification:default",
        "notification:allow-is-permission-granted",
        "notification:allow-request-permission",
        "notification:allow-notify",
        "notification:allow-show",
        "core:webview:allow-create-webview",
        "core:webview:allow-create-webview-window",
        "core:webview:allow-set-webview-auto-resize",
        "core:webview:allow-set-webview-focus",
        "core:webview:allow-set-webview-position",
        "core:webview:allow-set-webview-size",
        "core:webview:allow-webview-close",
        "core:webview:allow-webview-hide",
        "core:webview:allow-webview-show",
        "core:webview:allow-internal-toggle-devtools",
        "core:window:allow-close",
        "core:window:allow-create",
        "core:window:allow-set-focus",
        "dialog:allow-message",
    };
    return capability;
}

}  // namespace orvane::permissions
