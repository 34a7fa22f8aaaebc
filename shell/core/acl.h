#pragma once
// The permission check of built-in ("plugin:") page calls.

#include <optional>
#include <string>

#include "core/shell.h"

namespace orvane::config {
struct ApplicationContext;
}

namespace orvane::shell {

// Events that a tab page may emit to the tab-strip page: its readiness, its address and title,
// and the outcome of a quick-reply insertion. A rule of the shell beside the permission table,
// which grants remote pages nothing.
bool is_tab_page_event(const std::string& event);

// The refusal text for a built-in command call, or nothing when the call may run.
std::optional<std::string> acl_refusal(const config::ApplicationContext& context, const PageCall& call);

}  // namespace orvane::shell
