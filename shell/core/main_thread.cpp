/*
 * Runs work on the thread that owns the default GLib main context, either queued without waiting
 * or waiting until it has run.
 */
#include <glib.h>

#include <functional>
#include <future>

#include "shell/core/runtime.h"

namespace orvane::shell {

bool on_main_thread() { return g_main_context_is_owner(g_main_context_default()) != 0; }

namespace {

gboolean run_work(gpointer data) {
    auto* work = static_cast<std::function<void()>*>(data);
    (*work)();
    return G_SOURCE_REMOVE;
}

void free_work(gpointer data) { delete static_cast<std::function<void()>*>(data); }

}  // namespace

void run_on_main_async(std::function<void()> work) {
    // The heap copy belongs to the source and is deleted by free_work once the source is done.
    g_main_context_invoke_full(g_main_context_default(), G_PRIORITY_DEFAULT, run_work,
                               new std::function<void()>(std::move(work)), free_work);
}

void run_on_main_sync(const std::function<void()>& work) {
    // Work is run inline on the owning thread, because waiting there for a future that only this
    // thread can fulfil would never return.
    if (on_main_thread()) {
        work();
        return;
    }
    std::promise<void> done;
    auto finished = done.get_future();
    run_on_main_async([&work, &done] {
        work();
        done.set_value();
    });
    finished.wait();
}

}  // namespace orvane::shell
