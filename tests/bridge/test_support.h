// Helpers shared by the bridge tests: a private temporary folder, environment overrides that
// are undone afterwards, and a capture of everything written to standard output's descriptor.
#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace orvane::bridge::testing {

// Creates a unique folder with mkdtemp and removes it, with all contents, on destruction; removal
// errors are ignored.
class TempDir {
public:
    TempDir() {
        // mkdtemp rewrites the XXXXXX in place, which is why the pattern is a mutable std::string.
        std::string pattern = (std::filesystem::temp_directory_path() / "orvane-bridge-XXXXXX").string();
        m_path = ::mkdtemp(pattern.data());
    }
    ~TempDir() {
        std::error_code ignored;
        std::filesystem::remove_all(m_path, ignored);
    }
    // Copies are deleted so that only one object ever removes the folder.
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::filesystem::path& path() const { return m_path; }

private:
    std::filesystem::path m_path;
};

// Sets or unsets environment variables for the life of the object.
class EnvOverride {
public:
    // Only the value from before the first set of each name is saved. Repeated sets of one name
    // therefore still restore the original, and std::nullopt unsets the variable.
    void set(const std::string& name, const std::optional<std::string>& value) {
        if (m_saved.find(name) == m_saved.end()) {
            const char* old = std::getenv(name.c_str());
            m_saved[name] = old ? std::optional<std::string>(old) : std::nullopt;
        }
        apply(name, value);
    }
    // Puts back every saved value, unsetting variables that did not exist before.
    ~EnvOverride() {
        for (const auto& [name, value] : m_saved) {
            apply(name, value);
        }
    }

private:
    static void apply(const std::string& name, const std::optional<std::string>& value) {
        if (value) {
            ::setenv(name.c_str(), value->c_str(), 1);
        } else {
            ::unsetenv(name.c_str());
        }
    }
    std::map<std::string, std::optional<std::string>> m_saved;
};

// Redirects descriptor 1 into a file until finish() (or destruction).
class StdoutCapture {
public:
    StdoutCapture() : m_file(m_dir.path() / "stdout") {
        // Keeps a duplicate of the real standard output so that restore can put it back. The file
        // is then duplicated onto descriptor 1, and its own descriptor is closed.
        m_saved = ::dup(STDOUT_FILENO);
        const int fd = ::open(m_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        ::dup2(fd, STDOUT_FILENO);
        ::close(fd);
    }
    ~StdoutCapture() { restore(); }
    StdoutCapture(const StdoutCapture&) = delete;
    StdoutCapture& operator=(const StdoutCapture&) = delete;

    // Restores first so the file is no longer written through descriptor 1, then returns its whole
    // content.
    std::string finish() {
        restore();
        return read_file(m_file);
    }

private:
    // m_saved set to -1 marks the capture as undone, so finish() followed by the destructor
    // restores only once.
    void restore() {
        if (m_saved >= 0) {
            ::dup2(m_saved, STDOUT_FILENO);
            ::close(m_saved);
            m_saved = -1;
        }
    }

public:
    static std::string read_file(const std::filesystem::path& path) {
        std::ifstream in(path, std::ios::binary);
        std::ostringstream content;
        content << in.rdbuf();
        return content.str();
    }

private:
    // Declared before m_file so it is built first; m_file's initialiser uses m_dir.path().
    TempDir m_dir;
    std::filesystem::path m_file;
    int m_saved = -1;
};

// The messages of log lines, each "[HH:MM:SS] " prefix checked and removed.
inline std::vector<std::string> log_messages(const std::string& output) {
    std::vector<std::string> messages;
    std::istringstream lines(output);
    for (std::string line; std::getline(lines, line);) {
        const bool stamped = line.size() >= 11 && line[0] == '[' && line[3] == ':' && line[6] == ':' &&
                             line[9] == ']' && line[10] == ' ';
        messages.push_back(stamped ? line.substr(11) : "<unstamped> " + line);
    }
    return messages;
}

}  // namespace orvane::bridge::testing
