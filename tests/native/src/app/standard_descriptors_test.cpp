#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <set>

#include "native/src/app/standard_descriptors.h"

namespace {

bool same_file(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

// The number of open descriptors of the process.
int open_descriptors() {
    int count = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) ++count;
    return count;
}

// In a child process: closes the descriptors in `closed`, puts a pipe on the others, runs the
// function and checks each of 0, 1 and 2. The child's exit code names the first descriptor that
// is wrong (10 + fd), 0 when all are right.
int run_with_closed(const std::set<int>& closed) {
    const pid_t child = fork();
    if (child == 0) {
        struct stat null_file {};
        if (stat("/dev/null", &null_file) != 0) _exit(2);
        int pipe_ends[2];
        if (pipe(pipe_ends) != 0) _exit(3);
        struct stat pipe_file {};
        fstat(pipe_ends[1], &pipe_file);
        for (int fd = 0; fd <= 2; ++fd) {
            if (closed.contains(fd)) {
                close(fd);
            } else {
                dup2(pipe_ends[1], fd);
            }
        }
        close(pipe_ends[0]);
        close(pipe_ends[1]);
        const int before = open_descriptors();

        orvane::app::open_closed_standard_descriptors();

        for (int fd = 0; fd <= 2; ++fd) {
            struct stat now {};
            if (fstat(fd, &now) != 0) _exit(10 + fd);
            if (!same_file(now, closed.contains(fd) ? null_file : pipe_file)) _exit(10 + fd);
        }
        // Nothing else was left open.
        _exit(open_descriptors() == before + static_cast<int>(closed.size()) ? 0 : 20);
    }
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(StandardDescriptors, ClosedOnesAreOpenedOnDevNullAndOpenOnesStay) {
    const std::set<int> cases[] = {{}, {0}, {1}, {2}, {0, 1}, {1, 2}, {0, 2}, {0, 1, 2}};
    for (const auto& closed : cases) {
        std::string name;
        for (int fd : closed) name += std::to_string(fd) + " ";
        EXPECT_EQ(run_with_closed(closed), 0) << "closed: " << name;
    }
}

}  // namespace
