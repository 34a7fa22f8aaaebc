#include "shell/core/engine_environment.h"

#include <glib.h>

namespace orvane::shell {

void prepare_engine_environment() {
    // Nothing is composited (every view has hardware acceleration off), yet the engine would set
    // up its DMA-BUF renderer: the software OpenGL driver in this process and in every web process
    // (tens of milliseconds of start-up, several MiB each). A value the user set is kept.
    g_setenv("WEBKIT_DISABLE_DMABUF_RENDERER", "1", FALSE);
}

}  // namespace orvane::shell
