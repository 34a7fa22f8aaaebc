#pragma once
// Answers one page call through WebKit's script message reply. The answer is JSON text
// {"ok":true,"value":…} or {"ok":false,"error":"…"}, which the core page script unpacks.

#include <webkit2/webkit2.h>

#include <atomic>

#include "core/shell.h"

namespace orvane::shell {

class ScriptReplyResponder final : public Responder {
public:
    ScriptReplyResponder(WebKitScriptMessageReply* reply, JSCContext* context);
    ~ScriptReplyResponder() override;
    ScriptReplyResponder(const ScriptReplyResponder&) = delete;
    ScriptReplyResponder& operator=(const ScriptReplyResponder&) = delete;

    void resolve(nlohmann::json value) override;
    void reject(std::string error) override;

private:
    void answer(std::string text);

    std::atomic<bool> m_answered{false};
    WebKitScriptMessageReply* m_reply;
    JSCContext* m_context;
};

// The reply text for a value or an error.
std::string reply_value_text(const nlohmann::json& value);
std::string reply_error_text(const std::string& error);

}  // namespace orvane::shell
