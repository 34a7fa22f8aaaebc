#include "core/responder.h"

#include "core/runtime.h"

namespace orvane::shell {

std::string reply_value_text(const nlohmann::json& value) {
    return nlohmann::json{{"ok", true}, {"value", value}}.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

std::string reply_error_text(const std::string& error) {
    return nlohmann::json{{"ok", false}, {"error", error}}.dump(-1, ' ', false,
                                                                nlohmann::json::error_handler_t::replace);
}

ScriptReplyResponder::ScriptReplyResponder(WebKitScriptMessageReply* reply, JSCContext* context)
    : m_reply(webkit_script_message_reply_ref(reply)), m_context(JSC_CONTEXT(g_object_ref(context))) {}

ScriptReplyResponder::~ScriptReplyResponder() {
    if (!m_answered.load()) {
        answer(reply_error_text("the call ended without an answer"));
    }
    WebKitScriptMessageReply* reply = m_reply;
    JSCContext* context = m_context;
    run_on_main_async([reply, context] {
        webkit_script_message_reply_unref(reply);
        g_object_unref(context);
    });
}

void ScriptReplyResponder::resolve(nlohmann::json value) { answer(reply_value_text(value)); }

void ScriptReplyResponder::reject(std::string error) { answer(reply_error_text(error)); }

void ScriptReplyResponder::answer(std::string text) {
    if (m_answered.exchange(true)) return;
    WebKitScriptMessageReply* reply = webkit_script_message_reply_ref(m_reply);
    JSCContext* context = JSC_CONTEXT(g_object_ref(m_context));
    run_on_main_async([reply, context, text = std::move(text)] {
        JSCValue* value = jsc_value_new_string(context, text.c_str());
        webkit_script_message_reply_return_value(reply, value);
        g_object_unref(value);
        webkit_script_message_reply_unref(reply);
        g_object_unref(context);
    });
}

}  // namespace orvane::shell
