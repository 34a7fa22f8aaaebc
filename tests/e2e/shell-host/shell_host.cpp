// A host for end-to-end tests of the shell: the application's built-in context and services,
// with a page folder of the test's choosing served at the local address in place of the
// tab-strip page. Every file of PAGES_DIR becomes an asset at "/" + its relative path.
//
//   orvane-shell-host PAGES_DIR [PAGE]
//
// It prints "SETUP webviews=<labels>" when the set-up step runs and "FOCUS <true|false>" for
// the main window's focus reports.
#include <brotli/encode.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "native/src/app/startup.h"
#include "native/src/app/application_context.h"
#include "native/src/app/shell_inputs.h"
#include "shell/core/shell.h"

namespace fs = std::filesystem;

namespace {

std::vector<std::vector<std::uint8_t>> g_storage;

orvane::assets::AssetTable load_pages(const fs::path& folder) {
    orvane::assets::AssetTable table;
    g_storage.reserve(1024);
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        if (!entry.is_regular_file()) continue;
        std::ifstream in(entry.path(), std::ios::binary);
        std::vector<std::uint8_t> data{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        size_t size = BrotliEncoderMaxCompressedSize(data.size()) + 16;
        std::vector<std::uint8_t> compressed(size);
        BrotliEncoderCompress(5, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_GENERIC, data.size(), data.data(), &size,
                              compressed.data());
        compressed.resize(size);
        g_storage.push_back(std::move(compressed));
        table.assets.emplace("/" + fs::relative(entry.path(), folder).generic_string(),
                             orvane::assets::Bytes(g_storage.back().data(), g_storage.back().size()));
    }
    return table;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s PAGES_DIR [PAGE]\n", argv[0]);
        return 2;
    }
    const fs::path folder = argv[1];
    const std::string page = argc > 2 ? argv[2] : "index.html";
    std::setvbuf(stdout, nullptr, _IOLBF, 0);

    orvane::shell::Builder builder = orvane::app::assemble_shell();
    builder.setup([](orvane::shell::AppHandle app) {
        std::string labels;
        for (const auto& view : app.webviews()) labels += (labels.empty() ? "" : ",") + view.label;
        std::printf("SETUP webviews=%s\n", labels.c_str());
    });
    builder.on_window_event([](const std::string&, const orvane::shell::WindowEvent& event) {
        if (event.kind == orvane::shell::WindowEvent::Kind::Focused) {
            std::printf("FOCUS %s\n", event.focused ? "true" : "false");
        }
    });
    orvane::app::ApplicationContext context = orvane::app::build_context(load_pages(folder));
    context.configuration.app.windows.front().url = page;
    orvane::Result<orvane::shell::ShellInputs> inputs = orvane::app::shell_inputs_of(std::move(context));
    const std::string error =
        inputs ? orvane::shell::run(std::move(builder), std::move(inputs).value()).text : inputs.error();
    std::fprintf(stderr, "%s\n", error.c_str());
    return 101;
}
