#pragma once
// Answers one page call through the reply of the WebKit user message that carried it. The answer
// is JSON text {"ok":true,"value":…} or {"ok":false,"error":"…"}, which the core page script
// unpacks.

#include <webkit2/webkit2.h>

#include <atomic>

#include "shell/core/shell.h"

namespace orvane::shell {

class UserMessageResponder final : public Responder {
public:
    explicit UserMessageResponder(WebKitUserMessage* message);
    ~UserMessageResponder() override;
    UserMessageResponder(const UserMessageResponder&) = delete;
    UserMessageResponder& operator=(const UserMessageResponder&) = delete;

    void resolve(nlohmann::json value) override;
    void reject(std::string error) override;

private:
    void answer(std::string text);

    std::atomic<bool> m_answered{false};
    WebKitUserMessage* m_message;
};

// The reply text for a value or an error.
std::string reply_value_text(const nlohmann::json& value);
std::string reply_error_text(const std::string& error);

}  // namespace orvane::shell
