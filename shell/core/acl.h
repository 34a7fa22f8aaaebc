#pragma once
// The permission check of built-in ("plugin:") page calls.

#include <cstddef>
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

// The largest payload (as JSON text) of an event that a tab page emits: the three events carry a
// label, an address and a title, or an insertion outcome. Anything larger is refused, so that a
// page cannot make the shell and the tab-strip page carry megabytes per event.
inline constexpr std::size_t MAX_TAB_EVENT_PAYLOAD_BYTES = 8 * 1024;

// The refusal text for a built-in command call, or nothing when the call may run.
std::optional<std::string> acl_refusal(const config::ApplicationContext& context, const PageCall& call);

}  // namespace orvane::shell
