#pragma once
// Who may make which page call: the application's rules, which the shell's call registry applies.
// The tab-strip page is the window's own web view ("main"); each tab's web view has a label
// beginning "tab-" and shows a remote page.

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

#include "config/permissions/command_authority.h"
#include "shell/core/shell.h"

namespace orvane::app {

inline constexpr std::string_view TAB_STRIP_LABEL = "main";
inline constexpr std::string_view TAB_LABEL_PREFIX = "tab-";

// The largest payload (as JSON text) of an event that a tab page emits: the three events carry a
// label, an address and a title, or an insertion outcome. Anything larger is refused, so that a
// page cannot make the shell and the tab-strip page carry megabytes per event.
inline constexpr std::size_t MAX_TAB_EVENT_PAYLOAD_BYTES = 8 * 1024;

// Events that a tab page may emit to the tab-strip page: its readiness, its address and title,
// and the outcome of a quick-reply insertion. A rule beside the permission table, which grants
// remote pages nothing.
bool is_tab_page_event(const std::string& event);

// Gate of the application's own commands: the tab-strip page, shown from the local assets.
Status from_tab_strip_page(const shell::PageCall& call);

// Gate of the shell's built-in commands: a tab page's own events (within the payload bound), else
// what the command authority (permission table and manifests) grants the caller.
shell::CallGate service_gate(std::shared_ptr<const permissions::CommandAuthority> authority);

}  // namespace orvane::app
