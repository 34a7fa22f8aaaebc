#include "native/src/app/startup.h"

#include "native/src/app/shell_inputs.h"

#include <pthread.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <optional>

namespace orvane::app {

namespace {

struct ContextThread {
    const ContextBuilder* build;
    assets::AssetTable table;
    std::unique_ptr<ApplicationContext> result;
};

void* build_context_thread(void* data) {
    auto* job = static_cast<ContextThread*>(data);
    try {
        job->result = std::make_unique<ApplicationContext>((*job->build)(std::move(job->table)));
    } catch (...) {
        job->result.reset();
    }
    return nullptr;
}

}  // namespace

void install_out_of_memory_handler() {
    std::set_new_handler([] {
        std::fputs("memory allocation failed: out of memory\n", stderr);
        std::abort();
    });
}

int run_application(shell::Builder builder, const ContextBuilder& build_context) {
    ContextThread job{&build_context, embedded_asset_table(), nullptr};

    pthread_attr_t attributes;
    pthread_attr_init(&attributes);
    pthread_attr_setstacksize(&attributes, CONTEXT_THREAD_STACK_BYTES);
    pthread_t thread;
    const int started = pthread_create(&thread, &attributes, build_context_thread, &job);
    pthread_attr_destroy(&attributes);
    if (started != 0) {
        std::fprintf(stderr, "unable to create thread with 8MiB stack: %s (os error %d)\n", std::strerror(started),
                     started);
        return STARTUP_FAILURE_EXIT_CODE;
    }
    pthread_setname_np(thread, "gen-app-context");
    pthread_join(thread, nullptr);
    if (!job.result) {
        std::fputs("the generated application context failed during its creation\n", stderr);
        return STARTUP_FAILURE_EXIT_CODE;
    }

    Result<shell::ShellInputs> inputs = shell_inputs_of(std::move(*job.result));
    job.result.reset();
    const std::string error = inputs ? shell::run(std::move(builder), std::move(inputs).value()).text : inputs.error();
    std::fprintf(stderr, "error while running the application: %s\n", error.c_str());
    return STARTUP_FAILURE_EXIT_CODE;
}

}  // namespace orvane::app
