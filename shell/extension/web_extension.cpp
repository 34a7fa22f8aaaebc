// The web-process half of the shell's page call channel. Every web process of the application
// loads this module. It gives the page scripts to the main frame of each page that the UI has
// declared (and to no other page: a pop-up that a tab page opens lives in its opener's process
// and shares its opener's content manager, but it is a page of its own, never declared), and it
// carries each page call of those scripts to the web view that shows the calling page.
//
// The core page script is a function expression. It is called once per new document with a
// native send function and the per-run key, keeps both in its closure and hands neither to the
// page; no global name ever holds them.

#include <webkit2/webkit-web-extension.h>

#include <cstdio>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "shell/core/channel_protocol.h"

namespace {

namespace channel = orvane::shell::channel;

struct ExtensionState {
    WebKitWebExtension* extension = nullptr;
    std::string key;
    std::string core_script;
    std::vector<std::string> shell_scripts;
    // Declared pages and their own scripts. Default deny: a page not in here gets nothing.
    std::unordered_map<guint64, std::vector<std::string>> pages;
};

ExtensionState* g_state = nullptr;

std::vector<std::string> read_strings(GVariant* array) {
    std::vector<std::string> strings;
    GVariantIter iter;
    g_variant_iter_init(&iter, array);
    const gchar* text = nullptr;
    while (g_variant_iter_next(&iter, "&s", &text)) strings.emplace_back(text);
    return strings;
}

void declare_page(GVariant* entry) {
    guint64 page_id = 0;
    GVariant* scripts = nullptr;
    g_variant_get(entry, "(t@as)", &page_id, &scripts);
    g_state->pages[page_id] = read_strings(scripts);
    g_variant_unref(scripts);
}

// A GVariant string of the text: what JavaScriptCore hands over is UTF-8 as a rule, but nothing
// of a page is trusted.
GVariant* string_variant(const char* text) {
    if (text == nullptr) return g_variant_new_string("");
    if (g_utf8_validate(text, -1, nullptr)) return g_variant_new_string(text);
    gchar* valid = g_utf8_make_valid(text, -1);
    return g_variant_new_take_string(valid);
}

void on_reply(GObject* source, GAsyncResult* result, gpointer data) {
    auto* callback = static_cast<JSCValue*>(data);
    GError* error = nullptr;
    WebKitUserMessage* reply = webkit_web_page_send_message_to_view_finish(WEBKIT_WEB_PAGE(source), result, &error);
    if (reply == nullptr) {
        // The UI released the call without an answer (a call without the right key), or the page
        // went away: the page's call stays unanswered.
        g_error_free(error);
        g_object_unref(callback);
        return;
    }
    GVariant* parameters = webkit_user_message_get_parameters(reply);
    if (parameters != nullptr && g_variant_is_of_type(parameters, G_VARIANT_TYPE(channel::CALL_REPLY_TYPE))) {
        JSCValue* returned =
            jsc_value_function_call(callback, G_TYPE_STRING, g_variant_get_string(parameters, nullptr), G_TYPE_NONE);
        if (returned != nullptr) g_object_unref(returned);
    }
    g_object_unref(reply);
    g_object_unref(callback);
}

// The native send function of one page: send(key, text, callback). The page is looked up by its
// id at each call, so that a call from a document whose page has gone goes nowhere.
void send_call(const char* key, const char* text, JSCValue* callback, gpointer data) {
    const guint64 page_id = *static_cast<const guint64*>(data);
    WebKitWebPage* page = webkit_web_extension_get_page(g_state->extension, page_id);
    if (page == nullptr || callback == nullptr || !jsc_value_is_function(callback)) return;
    GVariant* parts[] = {string_variant(key), string_variant(text)};
    WebKitUserMessage* message = webkit_user_message_new(channel::CALL, g_variant_new_tuple(parts, 2));
    webkit_web_page_send_message_to_view(page, message, nullptr, on_reply, g_object_ref(callback));
}

// Runs one script in the frame's context; an exception is reported on standard error.
JSCValue* evaluate(JSCContext* context, const std::string& script, const char* name) {
    JSCValue* value = jsc_context_evaluate_with_source_uri(context, script.data(), static_cast<gssize>(script.size()),
                                                           name, 1);
    if (JSCException* exception = jsc_context_get_exception(context)) {
        gchar* report = jsc_exception_report(exception);
        std::fprintf(stderr, "[shell] a page script failed: %s\n", report);
        g_free(report);
        jsc_context_clear_exception(context);
    }
    return value;
}

void on_window_object_cleared(WebKitScriptWorld* world, WebKitWebPage* page, WebKitFrame* frame, gpointer) {
    if (!webkit_frame_is_main_frame(frame)) return;
    // A view's initial empty document (a script evaluated before its first page has committed
    // lands there) is not the page the view was made for: it gets nothing of the shell, or it
    // could answer for that page before the page exists.
    const char* uri = webkit_frame_get_uri(frame);
    if (uri == nullptr || *uri == '\0' || std::string_view(uri) == "about:blank") return;
    const guint64 page_id = webkit_web_page_get_id(page);
    const auto declared = g_state->pages.find(page_id);
    if (declared == g_state->pages.end()) return;
    // Copied: a script may run a nested event loop in which the declarations change.
    const std::vector<std::string> own = declared->second;

    JSCContext* context = webkit_frame_get_js_context_for_script_world(frame, world);
    JSCValue* core = evaluate(context, g_state->core_script, "orvane://shell/core.js");
    if (core != nullptr && jsc_value_is_function(core)) {
        JSCValue* send = jsc_value_new_function(context, nullptr, G_CALLBACK(send_call), new guint64(page_id),
                                                [](gpointer data) { delete static_cast<guint64*>(data); }, G_TYPE_NONE,
                                                3, G_TYPE_STRING, G_TYPE_STRING, JSC_TYPE_VALUE);
        JSCValue* result =
            jsc_value_function_call(core, JSC_TYPE_VALUE, send, G_TYPE_STRING, g_state->key.c_str(), G_TYPE_NONE);
        if (JSCException* exception = jsc_context_get_exception(context)) {
            std::fprintf(stderr, "[shell] the core page script failed: %s\n", jsc_exception_get_message(exception));
            jsc_context_clear_exception(context);
        }
        if (result != nullptr) g_object_unref(result);
        g_object_unref(send);
    }
    if (core != nullptr) g_object_unref(core);
    for (const auto& script : g_state->shell_scripts) {
        if (JSCValue* value = evaluate(context, script, "orvane://shell/service.js")) g_object_unref(value);
    }
    for (const auto& script : own) {
        if (JSCValue* value = evaluate(context, script, "orvane://shell/init.js")) g_object_unref(value);
    }
    g_object_unref(context);
}

gboolean on_message(WebKitWebExtension*, WebKitUserMessage* message, gpointer) {
    const char* name = webkit_user_message_get_name(message);
    GVariant* parameters = webkit_user_message_get_parameters(message);
    if (parameters == nullptr) return FALSE;
    if (g_strcmp0(name, channel::PAGE_KNOWN) == 0 &&
        g_variant_is_of_type(parameters, G_VARIANT_TYPE(channel::PAGE_KNOWN_TYPE))) {
        declare_page(parameters);
        return TRUE;
    }
    if (g_strcmp0(name, channel::PAGE_GONE) == 0 &&
        g_variant_is_of_type(parameters, G_VARIANT_TYPE(channel::PAGE_GONE_TYPE))) {
        g_state->pages.erase(g_variant_get_uint64(parameters));
        return TRUE;
    }
    return FALSE;
}

}  // namespace

extern "C" G_MODULE_EXPORT void webkit_web_extension_initialize_with_user_data(WebKitWebExtension* extension,
                                                                               const GVariant* constant_data) {
    g_state = new ExtensionState;
    g_state->extension = extension;
    auto* data = const_cast<GVariant*>(constant_data);
    if (data != nullptr && g_variant_is_of_type(data, G_VARIANT_TYPE(channel::INIT_DATA_TYPE))) {
        const gchar* key = nullptr;
        const gchar* core = nullptr;
        GVariant* shell_scripts = nullptr;
        GVariant* pages = nullptr;
        g_variant_get(data, "(&s&s@as@a(tas))", &key, &core, &shell_scripts, &pages);
        g_state->key = key;
        g_state->core_script = core;
        g_state->shell_scripts = read_strings(shell_scripts);
        GVariantIter iter;
        g_variant_iter_init(&iter, pages);
        while (GVariant* entry = g_variant_iter_next_value(&iter)) {
            declare_page(entry);
            g_variant_unref(entry);
        }
        g_variant_unref(shell_scripts);
        g_variant_unref(pages);
    } else {
        std::fprintf(stderr, "[shell] the web process got no channel data: no page gets the page scripts\n");
    }
    g_signal_connect(webkit_script_world_get_default(), "window-object-cleared", G_CALLBACK(on_window_object_cleared),
                     nullptr);
    g_signal_connect(extension, "user-message-received", G_CALLBACK(on_message), nullptr);
}
