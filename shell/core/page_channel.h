#pragma once
// The UI half of the page call channel: it sets up the web-process extension on the web
// context and tells every web process which pages get the page scripts (the web views that the
// shell creates, each declared before its first load) and which scripts of their own follow.
// Page calls themselves arrive on the web views ("user-message-received"); see Runtime.

#include <webkit2/webkit2.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "lib/result/result.h"

namespace orvane::shell {

class PageChannel {
public:
    PageChannel() = default;
    PageChannel(const PageChannel&) = delete;
    PageChannel& operator=(const PageChannel&) = delete;

    // Points the context at the extension folder and keeps what each new web process is given:
    // the key, the core script and the shell's scripts. Must run before any web view exists.
    // Fails when the extension module is not found.
    Status attach(WebKitWebContext* context, std::string key, std::string core_script,
                                      std::vector<std::string> shell_scripts);

    // Declares the page of a web view that the shell created: its main frame gets the page
    // scripts, then `own_scripts`, in every document it loads. Call before the view's first load.
    void declare(WebKitWebView* view, std::vector<std::string> own_scripts);
    void forget(WebKitWebView* view);

private:
    GVariant* initialization_data() const;
    static void on_initialize(WebKitWebContext* context, gpointer self);

    WebKitWebContext* m_context = nullptr;
    std::string m_key;
    std::string m_core_script;
    std::vector<std::string> m_shell_scripts;
    std::map<guint64, std::vector<std::string>> m_pages;
};

// The folder that holds the extension module: beside the executable ("web-extensions", or
// "../lib/orvane/web-extensions" for an installed layout), else the build tree's folder.
std::optional<std::string> find_web_extension_directory();

}  // namespace orvane::shell
