/*
 * Tests of the bridge log: format_log_line's UTC time-of-day stamp, resolve_log_folder's choice of
 * folder from the environment, and bridge_log, which prints each line to standard output and
 * appends it to qj-bridge.log in that folder. The fixture points APPDATA at a fresh temporary
 * directory, so each test's log file lies under it. The tests then put deletions, a wrong file
 * type, symlinks, a FIFO, a closed pipe, loose permissions and a foreign time zone in the log's
 * way.
 */
#include "native/src/bridge/bridge_log.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <ctime>
#include <future>
#include <map>

#include "tests/bridge/test_support.h"

namespace orvane::bridge {
namespace {

using testing::EnvOverride;
using testing::StdoutCapture;
using testing::TempDir;

TEST(FormatLogLine, WritesUtcTimeOfDayThenMessage) {
    struct Case {
        std::int64_t seconds;
        std::string message;
        std::string expected;
    };
    // Only the time of day is kept: 86400 wraps to midnight, and 1700000000 leaves 80000 s of its
    // day, which is 22 h 13 min 20 s. A negative time prints midnight, and a newline in the
    // message passes through unchanged.
    const Case cases[] = {
        {0, "m", "[00:00:00] m"},
        {7 * 3600 + 5 * 60 + 9, "[QJ-DEBUG] x", "[07:05:09] [QJ-DEBUG] x"},
        {86399, "last", "[23:59:59] last"},
        {86400, "next day", "[00:00:00] next day"},
        {1700000000, "", "[22:13:20] "},
        {-5, "before 1970", "[00:00:00] before 1970"},
        {60, "two\nlines", "[00:01:00] two\nlines"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(format_log_line(c.seconds, c.message), c.expected) << c.seconds;
    }
}

TEST(ResolveLogFolder, FollowsAppDataThenXdgThenHome) {
    using Env = std::map<std::string, std::string>;
    struct Case {
        Env env;
        std::optional<std::filesystem::path> expected;
    };
    // APPDATA wins even with XDG_CONFIG_HOME set, and an empty APPDATA still counts, giving a
    // relative folder. An empty or relative XDG_CONFIG_HOME falls through to HOME/.config. An
    // empty or missing HOME gives no folder, and so does an APPDATA holding a byte that is not
    // valid UTF-8, even with HOME set.
    const Case cases[] = {
        {{{"APPDATA", "/roaming"}, {"XDG_CONFIG_HOME", "/xdg"}, {"HOME", "/home/u"}}, "/roaming/Orvane"},
        {{{"APPDATA", ""}, {"HOME", "/home/u"}}, "Orvane"},
        {{{"XDG_CONFIG_HOME", "/xdg"}, {"HOME", "/home/u"}}, "/xdg/Orvane"},
        {{{"XDG_CONFIG_HOME", ""}, {"HOME", "/home/u"}}, "/home/u/.config/Orvane"},
        {{{"XDG_CONFIG_HOME", "relative"}, {"HOME", "/home/u"}}, "/home/u/.config/Orvane"},
        {{{"HOME", "/home/u"}}, "/home/u/.config/Orvane"},
        {{{"HOME", ""}}, std::nullopt},
        {{}, std::nullopt},
        {{{"APPDATA", "/bad\xff"}, {"HOME", "/home/u"}}, std::nullopt},
    };
    for (const Case& c : cases) {
        // Stands in for the environment: a name absent from the case reads as unset, not as empty.
        const auto get = [&](const char* name) -> std::optional<std::string> {
            const auto it = c.env.find(name);
            return it == c.env.end() ? std::nullopt : std::optional<std::string>(it->second);
        };
        EXPECT_EQ(resolve_log_folder(get), c.expected)
            << (c.env.empty() ? "(empty)" : c.env.begin()->first + "=" + c.env.begin()->second);
    }
}

class BridgeLogTest : public ::testing::Test {
protected:
    // XDG_CONFIG_HOME is cleared so that a test which unsets APPDATA falls through to HOME, not to
    // the runner's own XDG_CONFIG_HOME.
    void SetUp() override {
        m_env.set("APPDATA", m_dir.path().string());
        m_env.set("XDG_CONFIG_HOME", std::nullopt);
    }
    std::filesystem::path folder() const { return m_dir.path() / "Orvane"; }
    std::filesystem::path file() const { return folder() / "qj-bridge.log"; }

    TempDir m_dir;
    EnvOverride m_env;
};

TEST_F(BridgeLogTest, PrintsLineAndAppendsItToExistingFile) {
    std::filesystem::create_directories(folder());
    std::ofstream(file()) << "earlier\n";

    StdoutCapture out;
    bridge_log("[QJ-DEBUG] one");
    bridge_log("two\nlines");
    const std::string printed = out.finish();

    // The message's second line carries no time stamp of its own, which log_messages reports as
    // "<unstamped>"; the file gets exactly the printed text after its earlier content.
    EXPECT_EQ(testing::log_messages(printed),
              (std::vector<std::string>{"[QJ-DEBUG] one", "two", "<unstamped> lines"}));
    EXPECT_EQ(StdoutCapture::read_file(file()), "earlier\n" + printed);
}

TEST_F(BridgeLogTest, RecreatesFolderAndFileDeletedBetweenCalls) {
    StdoutCapture out;
    bridge_log("first");
    std::filesystem::remove(file());
    bridge_log("second");
    std::filesystem::remove_all(folder());
    bridge_log("third");
    out.finish();

    // Only "third" is left, because the file holding "first" was deleted and the one holding
    // "second" went with the whole folder.
    EXPECT_EQ(testing::log_messages(StdoutCapture::read_file(file())),
              std::vector<std::string>{"third"});
}

TEST_F(BridgeLogTest, FileNamedLikeTheFolderLeavesStandardOutputOnly) {
    // A regular file takes the folder's name, so no log file can be made there; the line still
    // reaches standard output and the file keeps its content.
    std::ofstream(folder()) << "not a folder";

    StdoutCapture out;
    bridge_log("still printed");
    EXPECT_EQ(testing::log_messages(out.finish()), std::vector<std::string>{"still printed"});
    EXPECT_EQ(StdoutCapture::read_file(folder()), "not a folder");
}

TEST_F(BridgeLogTest, EmptyAppDataWritesUnderCurrentDirectory) {
    // An empty APPDATA resolves to the relative folder "Orvane", so the working directory is moved
    // to a temporary one for the call and moved straight back afterwards.
    m_env.set("APPDATA", "");
    TempDir cwd;
    const auto previous = std::filesystem::current_path();
    std::filesystem::current_path(cwd.path());
    StdoutCapture out;
    bridge_log("relative");
    out.finish();
    std::filesystem::current_path(previous);

    EXPECT_EQ(testing::log_messages(StdoutCapture::read_file(cwd.path() / "Orvane" / "qj-bridge.log")),
              std::vector<std::string>{"relative"});
}

TEST_F(BridgeLogTest, NoFolderResolvedCreatesNothing) {
    // With APPDATA and HOME unset and XDG_CONFIG_HOME cleared by SetUp, no folder resolves; the
    // working directory staying empty shows that nothing is made there in its place.
    m_env.set("APPDATA", std::nullopt);
    m_env.set("HOME", std::nullopt);
    TempDir cwd;
    const auto previous = std::filesystem::current_path();
    std::filesystem::current_path(cwd.path());
    StdoutCapture out;
    bridge_log("stdout only");
    const std::string printed = out.finish();
    std::filesystem::current_path(previous);

    EXPECT_EQ(testing::log_messages(printed), std::vector<std::string>{"stdout only"});
    EXPECT_TRUE(std::filesystem::is_empty(cwd.path()));
    EXPECT_FALSE(std::filesystem::exists(folder()));
}

TEST_F(BridgeLogTest, BrokenPipeOnStandardOutputStillWritesTheFile) {
    // The read end is closed at once, so standard output becomes a pipe with no reader; the saved
    // descriptor puts the real standard output back afterwards.
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    ::close(fds[0]);
    const int saved = ::dup(STDOUT_FILENO);
    ::dup2(fds[1], STDOUT_FILENO);
    ::close(fds[1]);
    bridge_log("reader gone");
    ::dup2(saved, STDOUT_FILENO);
    ::close(saved);

    EXPECT_EQ(testing::log_messages(StdoutCapture::read_file(file())),
              std::vector<std::string>{"reader gone"});
}

TEST_F(BridgeLogTest, TimeOfDayIsUtcWhateverTheTimeZone) {
    m_env.set("TZ", "Asia/Kathmandu");  // +05:45, so no whole-hour shift can hide
    ::tzset();
    // The log's own clock: time() reads a coarser one, which can still show the last second for a
    // few milliseconds after the log's clock has passed into the next.
    const auto now = [] {
        return std::chrono::duration_cast<std::chrono::seconds>(
                   std::chrono::system_clock::now().time_since_epoch())
            .count();
    };
    const std::time_t before = now();
    StdoutCapture out;
    bridge_log("tz");
    const std::string printed = out.finish();
    const std::time_t after = now();
    m_env.set("TZ", std::nullopt);
    ::tzset();

    bool matches = false;
    // The call may cross a second boundary, so every second from before to after is tried as the
    // stamp.
    for (std::time_t t = before; t <= after; ++t) {
        matches = matches || printed == format_log_line(t, "tz") + "\n";
    }
    EXPECT_TRUE(matches) << printed;
}

TEST_F(BridgeLogTest, MakesAWiderExistingFileReadableByItsOwnerOnly) {
    std::filesystem::create_directories(folder());
    std::ofstream(file()) << "earlier\n";
    // Group and others may read the file before the call; afterwards only its owner may read and
    // write it, and its earlier content is kept.
    ASSERT_EQ(::chmod(file().c_str(), 0644), 0);

    StdoutCapture out;
    bridge_log("private");
    const std::string printed = out.finish();

    struct stat status {};
    ASSERT_EQ(::stat(file().c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 07777, 0600u);
    EXPECT_EQ(StdoutCapture::read_file(file()), "earlier\n" + printed);
}

TEST_F(BridgeLogTest, DoesNotFollowASymlinkAtThePath) {
    std::filesystem::create_directories(folder());
    const std::filesystem::path target = m_dir.path() / "elsewhere";
    std::ofstream(target) << "target\n";
    const std::filesystem::path dangling = m_dir.path() / "not-yet";
    // Once with a link to an existing file and once with a dangling link: the target's content
    // must not change, the dangling target must not come into being, and the link must stay in
    // place, while the line is still printed.
    for (const auto& link_to : {target, dangling}) {
        std::filesystem::remove(file());
        std::filesystem::create_symlink(link_to, file());

        StdoutCapture out;
        bridge_log("not through the link");
        EXPECT_EQ(testing::log_messages(out.finish()), std::vector<std::string>{"not through the link"});
        EXPECT_TRUE(std::filesystem::is_symlink(file())) << link_to;
    }
    EXPECT_EQ(StdoutCapture::read_file(target), "target\n");
    EXPECT_FALSE(std::filesystem::exists(dangling));
}

// A FIFO at the path, with no reader and with a reader: the call returns without writing to it,
// and LOG_LOCK is free again for the next caller.
TEST_F(BridgeLogTest, AFifoAtThePathNeitherHoldsTheCallerNorGetsTheLine) {
    std::filesystem::create_directories(folder());
    ASSERT_EQ(::mkfifo(file().c_str(), 0600), 0);
    for (const bool with_reader : {false, true}) {
        // Opened without blocking, so the reader exists before any writer does; without a reader
        // the descriptor is -1.
        const int reader = with_reader ? ::open(file().c_str(), O_RDONLY | O_NONBLOCK) : -1;
        ASSERT_EQ(reader >= 0, with_reader);

        StdoutCapture out;
        auto call = std::async(std::launch::async, [] { bridge_log("fifo"); });
        const bool returned = call.wait_for(std::chrono::seconds(10)) == std::future_status::ready;
        if (!returned) {
            // Release a writer blocked in open() so that the test ends with its failure.
            const int release = ::open(file().c_str(), O_RDONLY | O_NONBLOCK);
            call.wait();
            ::close(release);
        }
        out.finish();
        EXPECT_TRUE(returned) << (with_reader ? "with a reader" : "without a reader");
        if (with_reader) {
            char byte = 0;
            // Zero or an error, meaning nothing to read, shows that no byte of the line reached
            // the FIFO.
            EXPECT_LE(::read(reader, &byte, 1), 0) << "the FIFO got the line";
            ::close(reader);
        }
    }
    // The lock was released: a call from this thread completes.
    std::filesystem::remove(file());
    StdoutCapture out;
    bridge_log("after");
    out.finish();
    EXPECT_EQ(testing::log_messages(StdoutCapture::read_file(file())), std::vector<std::string>{"after"});
}

}  // namespace
}  // namespace orvane::bridge
