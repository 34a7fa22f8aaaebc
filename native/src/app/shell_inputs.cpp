#include "native/src/app/shell_inputs.h"

#include <memory>
#include <utility>

#include "native/src/app/call_policy.h"

namespace orvane::app {

namespace {

shell::WindowSpec window_spec_of(const config::WindowDefinition& definition) {
    shell::WindowSpec window;
    window.label = definition.label;
    window.url = definition.url;
    window.title = definition.title;
    window.width = definition.width;
    window.height = definition.height;
    if (definition.position) window.position = shell::WindowPosition{definition.position->x, definition.position->y};
    window.center = definition.center;
    window.resizable = definition.resizable;
    window.closable = definition.closable;
    window.focus = definition.focus;
    window.focusable = definition.focusable;
    window.visible = definition.visible;
    window.decorations = definition.decorations;
    window.skip_taskbar = definition.skip_taskbar;
    // Kept below wins over kept above, as the window manager is told last.
    if (definition.always_on_top) window.stacking = shell::WindowSpec::Stacking::AlwaysOnTop;
    if (definition.always_on_bottom) window.stacking = shell::WindowSpec::Stacking::AlwaysOnBottom;
    return window;
}

}  // namespace

Result<shell::ShellInputs> shell_inputs_of(ApplicationContext context) {
    const auto& windows = context.configuration.app.windows;
    if (windows.empty()) return fail("the configuration defines no window");
    shell::ShellInputs inputs;
    inputs.identifier = context.configuration.identifier;
    inputs.window = window_spec_of(windows.front());
    inputs.asset_table = std::move(context.asset_table);
    inputs.window_icon = context.default_window_icon;
    inputs.service_gate =
        service_gate(std::make_shared<const permissions::CommandAuthority>(std::move(context.command_authority)));
    return inputs;
}

}  // namespace orvane::app
