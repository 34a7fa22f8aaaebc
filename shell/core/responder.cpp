/*
 * Turns the outcome of a page call into JSON text and sends it back as the reply to the WebKit
 * user message that carried the call. A UserMessageResponder keeps its own reference to that
 * message and answers at most once, through resolve or reject. An answer given off the main thread
 * is posted to the main loop. If nothing has answered by destruction time, the destructor sends an
 * error, then drops the message reference on the main thread.
 */
#include "shell/core/responder.h"

#include "shell/core/channel_protocol.h"
#include "shell/core/runtime.h"

namespace orvane::shell {

std::string reply_value_text(const nlohmann::json& value) {
    // The replace handler turns invalid UTF-8 in strings into replacement characters, so dump
    // never throws here and a reply always goes out.
    return nlohmann::json{{"ok", true}, {"value", value}}.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

std::string reply_error_text(const std::string& error) {
    return nlohmann::json{{"ok", false}, {"error", error}}.dump(-1, ' ', false,
                                                                nlohmann::json::error_handler_t::replace);
}

namespace {

void send_reply(WebKitUserMessage* message, const std::string& text) {
    webkit_user_message_send_reply(message,
                                   webkit_user_message_new(channel::CALL_REPLY, g_variant_new_string(text.c_str())));
}

}  // namespace

UserMessageResponder::UserMessageResponder(WebKitUserMessage* message)
    : m_message(WEBKIT_USER_MESSAGE(g_object_ref(message))) {}

UserMessageResponder::~UserMessageResponder() {
    // A responder destroyed unanswered still replies, so the page's pending call settles with this
    // error instead of waiting forever.
    if (!m_answered.load()) {
        answer(reply_error_text("the call ended without an answer"));
    }
    WebKitUserMessage* message = m_message;
    if (on_main_thread()) {
        g_object_unref(message);
        return;
    }
    run_on_main_async([message] { g_object_unref(message); });
}

void UserMessageResponder::resolve(nlohmann::json value) { answer(reply_value_text(value)); }

void UserMessageResponder::reject(std::string error) { answer(reply_error_text(error)); }

void UserMessageResponder::answer(std::string text) {
    // exchange lets only the first answer through, even when two threads race, and every later
    // resolve or reject is ignored.
    if (m_answered.exchange(true)) return;
    // Answered on the main thread, the reply leaves at once; from a worker it goes through the
    // main loop, the only thread that may touch the engine.
    if (on_main_thread()) return send_reply(m_message, text);
    auto* message = WEBKIT_USER_MESSAGE(g_object_ref(m_message));
    run_on_main_async([message, text = std::move(text)] {
        send_reply(message, text);
        g_object_unref(message);
    });
}

}  // namespace orvane::shell
