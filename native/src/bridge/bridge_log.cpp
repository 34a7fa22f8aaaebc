#include "native/src/bridge/bridge_log.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <system_error>

#include "native/src/bridge/text.h"

namespace orvane::bridge {

constinit BreakableMutex LOG_LOCK{"LOG_LOCK"};

namespace {

constexpr const char* LOG_FOLDER_NAME = "Orvane";
constexpr const char* LOG_FILE_NAME = "qj-bridge.log";
constexpr mode_t LOG_FILE_MODE = 0600;

// Writes all of `data` with as few write() calls as the descriptor allows; a single call for a
// line on a terminal, file or pipe, so lines from two threads never mix. Errors end the write.
void write_all(int fd, std::string_view data) {
    std::size_t written = 0;
    while (written < data.size()) {
        const ssize_t n = ::write(fd, data.data() + written, data.size() - written);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            return;
        }
        written += static_cast<std::size_t>(n);
    }
}

void append_two_digits(std::string& out, std::int64_t value) {
    out.push_back(static_cast<char>('0' + value / 10));
    out.push_back(static_cast<char>('0' + value % 10));
}

bool is_valid_utf8(std::string_view value) {
    return utf8_lossy(value) == value;
}

std::int64_t unix_seconds_now() {
    const auto since_epoch = std::chrono::system_clock::now().time_since_epoch();
    return std::chrono::duration_cast<std::chrono::seconds>(since_epoch).count();
}

}  // namespace

std::optional<std::string> process_env(const char* name) {
    const char* value = std::getenv(name);
    if (value == nullptr) {
        return std::nullopt;
    }
    return std::string(value);
}

std::string format_log_line(std::int64_t unix_seconds, std::string_view message) {
    const std::int64_t s = unix_seconds < 0 ? 0 : unix_seconds;
    std::string line;
    line.reserve(message.size() + 11);
    line.push_back('[');
    append_two_digits(line, (s / 3600) % 24);
    line.push_back(':');
    append_two_digits(line, (s / 60) % 60);
    line.push_back(':');
    append_two_digits(line, s % 60);
    line += "] ";
    line += message;
    return line;
}

std::optional<std::filesystem::path> resolve_log_folder(const EnvGetter& get_env) {
    std::optional<std::filesystem::path> base;
    std::optional<std::string> value;
    if ((value = get_env("APPDATA"))) {
        base = std::filesystem::path(*value);
    } else if ((value = get_env("XDG_CONFIG_HOME")) && !value->empty() && value->front() == '/') {
        base = std::filesystem::path(*value);
    } else if ((value = get_env("HOME")) && !value->empty()) {
        base = std::filesystem::path(*value) / ".config";
    } else {
        return std::nullopt;
    }
    if (!is_valid_utf8(*value)) {
        return std::nullopt;
    }
    return *base / LOG_FOLDER_NAME;
}

void append_log_line(const std::optional<std::filesystem::path>& folder, std::string_view line) {
    if (!folder) {
        return;
    }
    std::error_code ignored;
    std::filesystem::create_directories(*folder, ignored);
    // The caller holds LOG_LOCK, which the main thread takes in its focus handler, so nothing
    // here may wait for another process: a FIFO at the path is opened without blocking and then
    // left alone, a symlink there is not followed, and only a regular file is written.
    const std::filesystem::path file = *folder / LOG_FILE_NAME;
    const int fd = ::open(file.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK,
                          LOG_FILE_MODE);
    if (fd < 0) {
        return;
    }
    struct stat status {};
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
        ::close(fd);
        return;
    }
    // The log holds previews of clipboard text: readable by its owner only, also when the file
    // was made earlier with a wider mode.
    if ((status.st_mode & 07777) != LOG_FILE_MODE) {
        ::fchmod(fd, LOG_FILE_MODE);
    }
    std::string record(line);
    record.push_back('\n');
    write_all(fd, record);
    ::close(fd);
}

void ignore_sigpipe() {
    std::signal(SIGPIPE, SIG_IGN);
}

void bridge_log(std::string_view message) {
    static std::once_flag sigpipe_once;
    std::call_once(sigpipe_once, ignore_sigpipe);

    const std::string line = format_log_line(unix_seconds_now(), message);
    write_all(STDOUT_FILENO, line + "\n");

    const auto guard = LOG_LOCK.lock();
    append_log_line(resolve_log_folder(process_env), line);
}

}  // namespace orvane::bridge
