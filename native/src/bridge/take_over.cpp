#include "native/src/bridge/take_over.h"

#include <algorithm>

#include "native/src/bridge/gate.h"

namespace orvane::bridge {

bool is_take_over(const std::optional<ForwardedText>& last, std::string_view text,
                  const std::vector<ClipboardOwner>& owners, const ProcessNameOf& process_name) {
    if (!last || text != last->text || owners.empty()) {
        return false;
    }
    // A program that copies the same reply again keeps its client, or is the tool itself (a new
    // process of it has a new client). The names are asked for only here, for a repeated text.
    return std::none_of(owners.begin(), owners.end(), [&](const ClipboardOwner& owner) {
        return owner.client == last->client || is_quick_reply_tool(process_name(owner.window));
    });
}

}  // namespace orvane::bridge
