// A clipboard manager's take-over: when the program that owns the clipboard goes away (or at once,
// for some managers), a clipboard manager takes the clipboard with a copy of the same text. That
// is a new owner, and so a change, but no new copy: forwarding it would insert the reply twice.
// Platform-free.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "native/src/bridge/platform_readers.h"

namespace orvane::bridge {

// The text the monitor forwarded last, and the client that owned the clipboard when it was read.
struct ForwardedText {
    std::string text;
    std::optional<std::uint32_t> client;
};

using ProcessNameOf = std::function<std::optional<std::string>(std::uint32_t window)>;

// True when a change only handed the text forwarded last to new owners none of which is the
// quick-reply tool or the client that served that text. Copying the same reply again from the
// tool therefore counts, as does every change whose owners are unknown (`owners` empty).
bool is_take_over(const std::optional<ForwardedText>& last, std::string_view text,
                  const std::vector<ClipboardOwner>& owners, const ProcessNameOf& process_name);

}  // namespace orvane::bridge
