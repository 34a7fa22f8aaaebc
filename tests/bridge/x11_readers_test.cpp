// The X11 readers against a real display (DISPLAY from the environment): xclip and the qj.exe
// stand-in own the clipboard, the readers under test look at it from the outside.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <thread>

#include "native/src/bridge/platform_readers.h"
#include "tests/bridge/hostile_clipboard_owner.h"
#include "tests/bridge/test_support.h"

extern char** environ;

namespace orvane::bridge {
namespace {

using testing::TempDir;

// Polls `condition` until it holds or a generous limit passes; reports whether it held.
bool wait_until(const std::function<bool()>& condition) {
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > limit) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

class X11ReadersTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (std::getenv("DISPLAY") == nullptr) {
            GTEST_SKIP() << "no DISPLAY";
        }
    }

    // Takes the clipboard and lets it go, so that no owner (xclip, the stand-in) stays behind.
    void TearDown() override {
        if (std::getenv("DISPLAY") == nullptr) {
            return;
        }
        xcb_connection_t* c = xcb_connect(nullptr, nullptr);
        if (!xcb_connection_has_error(c)) {
            const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
            const xcb_window_t window = xcb_generate_id(c);
            xcb_create_window(c, XCB_COPY_FROM_PARENT, window, root, 0, 0, 1, 1, 0,
                              XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, 0, nullptr);
            xcb_intern_atom_reply_t* atom =
                xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, 9, "CLIPBOARD"), nullptr);
            xcb_set_selection_owner(c, window, atom->atom, XCB_CURRENT_TIME);
            std::free(atom);
            xcb_destroy_window(c, window);
            std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
        }
        xcb_disconnect(c);
    }

    // Copies `bytes` with xclip as `type` and waits until the copy has been seen.
    void copy_with_xclip(const std::string& bytes, const std::string& type = "UTF8_STRING") {
        const std::filesystem::path file = m_dir.path() / "clip";
        std::ofstream(file, std::ios::binary) << bytes;
        const std::uint32_t before = get_clipboard_sequence_number();
        const std::string command =
            "xclip -selection clipboard -t '" + type + "' -i '" + file.string() + "' >/dev/null 2>&1";
        ASSERT_EQ(std::system(command.c_str()), 0);
        ASSERT_TRUE(wait_until([&] { return get_clipboard_sequence_number() != before; }));
    }

    TempDir m_dir;
};

TEST_F(X11ReadersTest, EveryCopyBumpsTheSequenceNumberIdenticalTextIncluded) {
    const std::uint32_t start = get_clipboard_sequence_number();
    copy_with_xclip("same");
    const std::uint32_t first = get_clipboard_sequence_number();
    copy_with_xclip("same");
    EXPECT_NE(first, start);
    EXPECT_NE(get_clipboard_sequence_number(), first);
}

TEST_F(X11ReadersTest, TextRoundTrips) {
    std::string large(3 * 512 * 1024, 'x');  // 1.5 MiB: xclip sends it INCR
    for (std::size_t i = 0; i < large.size(); i += 1000) {
        large[i] = static_cast<char>('a' + (i / 1000) % 26);
    }
    struct Case {
        const char* name;
        std::string bytes;
        std::string type;
        std::string expected;
    };
    const Case cases[] = {
        {"chinese", "快捷回复：您好！", "UTF8_STRING", "快捷回复：您好！"},
        {"nul inside", std::string("before\0after", 12), "UTF8_STRING", "before"},
        {"ill-formed utf-8", "a\xff" "b", "UTF8_STRING", "a\uFFFDb"},
        {"latin-1 string", "caf\xe9", "STRING", "café"},
        {"empty", "", "UTF8_STRING", ""},
        {"large", large, "UTF8_STRING", large},
    };
    for (const Case& c : cases) {
        copy_with_xclip(c.bytes, c.type);
        const std::optional<std::string> text = read_clipboard_text();
        ASSERT_TRUE(text.has_value()) << c.name;
        EXPECT_TRUE(*text == c.expected) << c.name << ": got " << text->size() << " bytes";
    }
}

TEST_F(X11ReadersTest, ImageOnlyOrNoOwnerGivesNoText) {
    copy_with_xclip(std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16), "image/png");
    EXPECT_EQ(read_clipboard_text(), std::nullopt);

    TearDown();  // the clipboard now has no owner
    EXPECT_EQ(read_clipboard_text(), std::nullopt);
}

// Owners that send without end, too slowly or too much: each read ends within its time bound
// with no text, and the next ordinary copy is read as usual.
TEST_F(X11ReadersTest, HostileOwnersAreCutOffAtTheBoundsAndTheNextCopyIsRead) {
    using testing::Hostility;
    const std::pair<Hostility, const char*> kinds[] = {
        {Hostility::endless_incr, "endless INCR"},
        {Hostility::slow_incr, "slow INCR"},
        {Hostility::oversize, "over-size text"},
    };
    // Room for the work around the bound itself (connection, atoms, a loaded machine).
    const auto slack = std::chrono::milliseconds(1500);
    for (const auto& [kind, name] : kinds) {
        {
            testing::HostileClipboardOwner owner(kind);
            ASSERT_TRUE(owner.owns()) << name;
            const auto start = std::chrono::steady_clock::now();
            const std::optional<std::string> text = read_clipboard_text();
            const auto took = std::chrono::steady_clock::now() - start;
            EXPECT_FALSE(text.has_value()) << name << ": read " << text->size() << " bytes";
            EXPECT_LT(took, READ_TIME_LIMIT + slack) << name;
        }
        copy_with_xclip(std::string("next after ") + name);
        EXPECT_EQ(read_clipboard_text(), std::string("next after ") + name);
    }
}

// Runs the qj.exe stand-in and waits for its "ready" line.
class StandIn {
public:
    explicit StandIn(const std::string& text) {
        int out[2];
        if (::pipe(out) != 0) {
            return;
        }
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
        posix_spawn_file_actions_addclose(&actions, out[0]);
        std::string path = QJ_STANDIN_PATH;
        std::string text_arg = text;
        std::string flag_text = "--text", flag_focus = "--focus", flag_hold = "--hold-ms", hold = "20000";
        char* argv[] = {path.data(), flag_text.data(), text_arg.data(), flag_focus.data(),
                        flag_hold.data(), hold.data(), nullptr};
        if (posix_spawn(&m_pid, path.c_str(), &actions, nullptr, argv, environ) != 0) {
            m_pid = -1;
        }
        posix_spawn_file_actions_destroy(&actions);
        ::close(out[1]);
        std::string output;
        char buffer[64];
        ssize_t n = 0;
        while (output.find('\n') == std::string::npos && (n = ::read(out[0], buffer, sizeof buffer)) > 0) {
            output.append(buffer, static_cast<std::size_t>(n));
        }
        ::close(out[0]);
        m_ready = output == "ready\n";
    }
    ~StandIn() {
        if (m_pid > 0) {
            ::kill(m_pid, SIGTERM);
            ::waitpid(m_pid, nullptr, 0);
        }
    }
    StandIn(const StandIn&) = delete;
    StandIn& operator=(const StandIn&) = delete;
    bool ready() const { return m_ready; }

private:
    pid_t m_pid = -1;
    bool m_ready = false;
};

// Each copy's owner is reported once, with the program it belongs to.
TEST_F(X11ReadersTest, NewOwnersAreReportedOnceWithTheirPrograms) {
    get_clipboard_sequence_number();
    take_new_clipboard_owners();

    StandIn tool("from the tool");
    ASSERT_TRUE(tool.ready());
    std::vector<ClipboardOwner> owners;
    ASSERT_TRUE(wait_until([&] {
        get_clipboard_sequence_number();
        const auto more = take_new_clipboard_owners();
        owners.insert(owners.end(), more.begin(), more.end());
        return !owners.empty();
    }));
    ASSERT_EQ(owners.size(), 1u);
    EXPECT_EQ(clipboard_owner_process_name(owners[0].window), "qj.exe");
    const ClipboardOwner tool_owner = owners[0];

    copy_with_xclip("from xclip");
    owners = take_new_clipboard_owners();
    ASSERT_EQ(owners.size(), 1u);
    EXPECT_NE(owners[0].client, tool_owner.client);
    // xclip serves from a forked child, so its program may not be told at all.
    EXPECT_NE(clipboard_owner_process_name(owners[0].window), "qj.exe");
    EXPECT_TRUE(take_new_clipboard_owners().empty());
}

TEST_F(X11ReadersTest, StandInToolInFrontIsNamedAndItsTextRead) {
    StandIn tool("快捷回复 from the tool");
    ASSERT_TRUE(tool.ready());

    std::optional<std::string> name;
    EXPECT_TRUE(wait_until([&] { return (name = foreground_process_name()) == "qj.exe"; }))
        << "foreground: " << name.value_or("(none)");
    EXPECT_EQ(read_clipboard_text(), "快捷回复 from the tool");
}

}  // namespace
}  // namespace orvane::bridge
