/*
 * Sets up the UI side of the page channel. attach locates the extension folder, keeps the key and
 * scripts, and hooks web-process initialisation; it must come first, since declare and forget send
 * through m_context. declare and forget keep the map from page id to that page's own scripts and
 * broadcast each change to running web processes, while on_initialize hands each new process a
 * snapshot of the whole map.
 */
#include "shell/core/page_channel.h"

#include <filesystem>
#include <system_error>

#include "shell/core/channel_protocol.h"

namespace orvane::shell {

namespace {

GVariant* string_array(const std::vector<std::string>& strings) {
    GVariantBuilder builder;
    g_variant_builder_init(&builder, G_VARIANT_TYPE_STRING_ARRAY);
    for (const auto& text : strings) g_variant_builder_add(&builder, "s", text.c_str());
    // The array is returned as a floating reference, which the enclosing g_variant_new with "@as"
    // takes over.
    return g_variant_builder_end(&builder);
}

bool holds_module(const std::filesystem::path& folder) {
    std::error_code error;
    // The error_code overload turns an unreadable folder into "no module" instead of an exception.
    return std::filesystem::is_regular_file(folder / channel::EXTENSION_MODULE, error);
}

}  // namespace

std::optional<std::string> find_web_extension_directory() {
    std::error_code error;
    // When the executable's path cannot be read, only the folder fixed at build time is tried.
    const std::filesystem::path executable = std::filesystem::read_symlink("/proc/self/exe", error);
    if (!error) {
        const std::filesystem::path folder = executable.parent_path();
        for (const auto& candidate : {folder / "web-extensions", folder / ".." / "lib" / "orvane" / "web-extensions"}) {
            // The folder beside the executable is tried before the installed layout; ".." is
            // collapsed, so /usr/bin/../lib/orvane/web-extensions becomes
            // /usr/lib/orvane/web-extensions.
            if (holds_module(candidate)) return candidate.lexically_normal().string();
        }
    }
#ifdef ORVANE_WEB_EXTENSION_DIR
    if (holds_module(ORVANE_WEB_EXTENSION_DIR)) return std::string(ORVANE_WEB_EXTENSION_DIR);
#endif
    return std::nullopt;
}

Status PageChannel::attach(WebKitWebContext* context, std::string key, std::string core_script,
                                               std::vector<std::string> shell_scripts) {
    const auto folder = find_web_extension_directory();
    // On failure nothing is stored and no signal is connected.
    if (!folder) return fail(std::string("the web process extension ") + channel::EXTENSION_MODULE + " was not found");
    m_context = context;
    m_key = std::move(key);
    m_core_script = std::move(core_script);
    m_shell_scripts = std::move(shell_scripts);
    webkit_web_context_set_web_extensions_directory(context, folder->c_str());
    // `this` is passed raw as the handler's data, so the PageChannel must outlive the context's
    // use of this signal.
    g_signal_connect(context, "initialize-web-extensions", G_CALLBACK(on_initialize), this);
    return {};
}

// Each new web process (a new view's, one that replaces a crashed one, one that a cross-site
// navigation swaps in) learns every page declared so far; later declarations reach it by message.
void PageChannel::on_initialize(WebKitWebContext* context, gpointer self) {
    webkit_web_context_set_web_extensions_initialization_user_data(
        context, static_cast<PageChannel*>(self)->initialization_data());
}

GVariant* PageChannel::initialization_data() const {
    GVariantBuilder pages;
    g_variant_builder_init(&pages, G_VARIANT_TYPE("a(tas)"));
    // The map keeps pages in ascending page id order.
    for (const auto& [page_id, scripts] : m_pages) {
        g_variant_builder_add_value(&pages, g_variant_new("(t@as)", page_id, string_array(scripts)));
    }
    // Of type channel::INIT_DATA_TYPE.
    return g_variant_new("(ss@as@a(tas))", m_key.c_str(), m_core_script.c_str(), string_array(m_shell_scripts),
                         g_variant_builder_end(&pages));
}

void PageChannel::declare(WebKitWebView* view, std::vector<std::string> own_scripts) {
    const guint64 page_id = webkit_web_view_get_page_id(view);
    GVariant* parameters = g_variant_new("(t@as)", page_id, string_array(own_scripts));
    // Declaring the same view again replaces its scripts and broadcasts the new list.
    m_pages[page_id] = std::move(own_scripts);
    // Messages to a web process keep their order with the loads that follow on the same
    // connection, so the declaration is there before the view's first document.
    webkit_web_context_send_message_to_all_extensions(m_context, webkit_user_message_new(channel::PAGE_KNOWN, parameters));
}

void PageChannel::forget(WebKitWebView* view) {
    const guint64 page_id = webkit_web_view_get_page_id(view);
    // A view that was never declared, or was already forgotten, causes no message.
    if (m_pages.erase(page_id) == 0) return;
    webkit_web_context_send_message_to_all_extensions(
        m_context, webkit_user_message_new(channel::PAGE_GONE, g_variant_new_uint64(page_id)));
}

}  // namespace orvane::shell
