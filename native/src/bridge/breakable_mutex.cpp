#include "native/src/bridge/breakable_mutex.h"

#include <pthread.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

namespace orvane::bridge {
namespace {

bool on_main_thread() {
    return gettid() == getpid();
}

void write_to_stderr(const std::string& text) {
    std::size_t written = 0;
    while (written < text.size()) {
        const ssize_t n = ::write(STDERR_FILENO, text.data() + written, text.size() - written);
        if (n <= 0) {
            return;
        }
        written += static_cast<std::size_t>(n);
    }
}

}  // namespace

void stop_thread_on_broken_lock(std::string_view lock_name) {
    std::string report = "fatal: lock ";
    report += lock_name;
    report += " is broken (a thread failed while holding it); stopping ";
    report += on_main_thread() ? "the process\n" : "this thread\n";
    write_to_stderr(report);
    if (on_main_thread()) {
        std::abort();
    }
    pthread_exit(nullptr);
}

BreakableMutex::Guard::Guard(BreakableMutex& mutex)
    : m_mutex(mutex), m_exceptions_at_entry(std::uncaught_exceptions()) {
    m_mutex.m_mutex.lock();
    if (m_mutex.m_broken.load()) {
        m_mutex.m_mutex.unlock();
        stop_thread_on_broken_lock(m_mutex.m_name);
    }
}

BreakableMutex::Guard::~Guard() {
    if (std::uncaught_exceptions() > m_exceptions_at_entry) {
        m_mutex.m_broken.store(true);
    }
    m_mutex.m_mutex.unlock();
}

BreakableMutex::Guard BreakableMutex::lock() {
    return Guard(*this);
}

}  // namespace orvane::bridge
