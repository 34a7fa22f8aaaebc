// Locks of the native host. A lock whose holder unwinds with an exception is marked broken for
// the life of the process, and a thread that later takes a broken lock stops: the data it
// guards may be half-updated, so nobody may trust it again.
#pragma once

#include <atomic>
#include <exception>
#include <mutex>
#include <string_view>
#include <utility>

namespace orvane::bridge {

// Writes a fatal report naming the lock to standard error and stops the calling thread. On the
// process's main thread this ends the process with std::abort(): the main thread runs the event
// loop, so the application cannot go on without it, and aborting skips static destructors that
// the still-running monitor thread relies on. Any other thread ends through pthread_exit(), which
// unwinds its stack and leaves the rest of the process running; nothing restarts it.
[[noreturn]] void stop_thread_on_broken_lock(std::string_view lock_name);

class BreakableMutex {
public:
    class [[nodiscard]] Guard {
    public:
        Guard(const Guard&) = delete;
        Guard& operator=(const Guard&) = delete;
        ~Guard();

    private:
        friend class BreakableMutex;
        explicit Guard(BreakableMutex& mutex);

        BreakableMutex& m_mutex;
        int m_exceptions_at_entry;
    };

    constexpr explicit BreakableMutex(std::string_view name) : m_name(name) {}
    BreakableMutex(const BreakableMutex&) = delete;
    BreakableMutex& operator=(const BreakableMutex&) = delete;

    // Waits for the lock. When the lock is (or has just become) broken, the calling thread
    // stops instead of returning.
    Guard lock();
    bool is_broken() const { return m_broken.load(); }

private:
    std::string_view m_name;
    std::mutex m_mutex;
    std::atomic<bool> m_broken{false};
};

// A value that is only reachable while its BreakableMutex is held.
template <class T>
class LockedValue {
public:
    class [[nodiscard]] Access {
    public:
        T& operator*() { return m_value; }
        T* operator->() { return &m_value; }

    private:
        friend class LockedValue;
        Access(BreakableMutex& mutex, T& value) : m_guard(mutex.lock()), m_value(value) {}

        BreakableMutex::Guard m_guard;
        T& m_value;
    };

    constexpr explicit LockedValue(std::string_view name, T initial = T{})
        : m_mutex(name), m_value(std::move(initial)) {}

    Access lock() { return Access(m_mutex, m_value); }
    bool is_broken() const { return m_mutex.is_broken(); }

private:
    BreakableMutex m_mutex;
    T m_value;
};

}  // namespace orvane::bridge
