// Runs the notifier against a private session bus of its own (never the desktop's or the
// test run's shared bus), with the recording notification service as the server.

#include "shell/notify/desktop_notifier.h"

#include <chrono>
#include <fstream>
#include <future>
#include <memory>
#include <string>

#include <gio/gio.h>
#include <glib/gstdio.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace orvane::notify {
namespace {

// A session bus configuration that listens on a fresh socket under /tmp, authenticates by the
// connecting process's credentials, and lets every connection own any name and send anywhere. This
// lets the recorder take the notification service name on it.
constexpr const char* BUS_CONFIG = R"XML(<!DOCTYPE busconfig PUBLIC
 "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:tmpdir=/tmp</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
)XML";

constexpr const char* APP_ID = "com.quillmoor.shell.tabs";

// A child process whose first standard-output line is read back.
struct Child {
    // Owned reference, released by stop; stop does nothing while it is null.
    GSubprocess* process = nullptr;
    std::string first_line;

    // Launches argv with standard output piped (standard error silenced when quiet) and blocks
    // until the child prints its first line. An empty or absent first line counts as a failed
    // start.
    bool start(const std::vector<std::string>& argv, bool quiet = false) {
        std::vector<const gchar*> args;
        for (const auto& a : argv) args.push_back(a.c_str());
        args.push_back(nullptr);
        GError* error = nullptr;
        process = g_subprocess_newv(
            args.data(),
            static_cast<GSubprocessFlags>(G_SUBPROCESS_FLAGS_STDOUT_PIPE |
                                          (quiet ? G_SUBPROCESS_FLAGS_STDERR_SILENCE : 0)),
            &error);
        if (process == nullptr) {
            ADD_FAILURE() << argv[0] << ": " << error->message;
            g_clear_error(&error);
            return false;
        }
        GDataInputStream* lines = g_data_input_stream_new(g_subprocess_get_stdout_pipe(process));
        gchar* line = g_data_input_stream_read_line_utf8(lines, nullptr, nullptr, nullptr);
        first_line = line != nullptr ? line : "";
        g_free(line);
        g_object_unref(lines);
        return !first_line.empty();
    }

    void stop() {
        if (process == nullptr) return;
        // Waits after SIGTERM so that the child has exited before the reference is cleared.
        g_subprocess_send_signal(process, SIGTERM);
        g_subprocess_wait(process, nullptr, nullptr);
        g_clear_object(&process);
    }
};

class NotifierTest : public ::testing::Test {
protected:
    // Runs once for the suite. With no dbus-daemon on PATH it returns before s_ready is set, and
    // every test then skips in SetUp.
    static void SetUpTestSuite() {
        gchar* found = g_find_program_in_path("dbus-daemon");
        if (found == nullptr) return;
        g_free(found);
        s_dir = g_dir_make_tmp("orvane-notify-XXXXXX", nullptr);
        const std::string config = std::string(s_dir) + "/bus.conf";
        g_file_set_contents(config.c_str(), BUS_CONFIG, -1, nullptr);
        s_bus = new Child();
        // --print-address=1 writes the bus address to standard output, so Child::start captures it
        // as the first line. A daemon that prints nothing leaves s_ready false.
        if (!s_bus->start({"dbus-daemon", "--nofork", "--print-address=1",
                           "--config-file=" + config},
                          true)) {
            return;
        }
        // Set before any bus connection exists in this process.
        g_setenv("DBUS_SESSION_BUS_ADDRESS", s_bus->first_line.c_str(), TRUE);
        s_ready = true;
    }

    // Removes only the two files the suite writes, so that g_rmdir can then remove the empty
    // directory.
    static void TearDownTestSuite() {
        if (s_bus != nullptr) {
            s_bus->stop();
            delete s_bus;
            s_bus = nullptr;
        }
        if (s_dir != nullptr) {
            for (const char* name : {"bus.conf", "notifications.jsonl"}) {
                g_remove((std::string(s_dir) + "/" + name).c_str());
            }
            g_rmdir(s_dir);
            g_free(s_dir);
            s_dir = nullptr;
        }
    }

    void SetUp() override {
        if (!s_ready) GTEST_SKIP() << "dbus-daemon is not available";
        m_record = std::string(s_dir) + "/notifications.jsonl";
        // Deletes the previous test's record, so recorded() sees only this test's notifications.
        g_remove(m_record.c_str());
    }

    // The recorder is stopped even when an assertion ended the test early; stop does nothing if it
    // never started.
    void TearDown() override { m_recorder.stop(); }

    // With hang, the recorder takes calls and never answers them. Its first line must be "ready"
    // before the test sends anything.
    void start_recorder(bool hang) {
        std::vector<std::string> argv = {NOTIFY_RECORDER_PATH};
        if (hang) argv.push_back("--hang");
        argv.push_back(m_record);
        ASSERT_TRUE(m_recorder.start(argv));
        ASSERT_EQ(m_recorder.first_line, "ready");
    }

    // Waits until the bus has dropped a stopped server's name.
    static void wait_until_no_server() {
        GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
        ASSERT_NE(bus, nullptr);
        // Polls NameHasOwner every 10 ms for up to 10 seconds. A failed ASSERT returns from this
        // helper only, but gtest still marks the test failed.
        const gint64 deadline = g_get_monotonic_time() + 10 * G_TIME_SPAN_SECOND;
        for (;;) {
            GVariant* reply = g_dbus_connection_call_sync(
                bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                "NameHasOwner", g_variant_new("(s)", "org.freedesktop.Notifications"),
                G_VARIANT_TYPE("(b)"), G_DBUS_CALL_FLAGS_NONE, -1, nullptr, nullptr);
            ASSERT_NE(reply, nullptr);
            gboolean owned = FALSE;
            g_variant_get(reply, "(b)", &owned);
            g_variant_unref(reply);
            if (!owned) break;
            ASSERT_LT(g_get_monotonic_time(), deadline) << "the stopped server still owns its name";
            g_usleep(10 * 1000);
        }
        g_object_unref(bus);
    }

    // Parses the record as one JSON object per line, in the order written. A missing file yields
    // no lines.
    std::vector<nlohmann::json> recorded() const {
        std::vector<nlohmann::json> lines;
        std::ifstream in(m_record);
        for (std::string line; std::getline(in, line);) lines.push_back(nlohmann::json::parse(line));
        return lines;
    }

    static inline gchar* s_dir = nullptr;
    static inline Child* s_bus = nullptr;
    static inline bool s_ready = false;
    std::string m_record;
    Child m_recorder;
};

std::optional<std::string> error_of(const orvane::Status& outcome) {
    if (outcome) return std::nullopt;
    return outcome.error();
}

// The outcome of one notification, waited for (the notifier answers within its own timeouts).
std::optional<std::string> outcome_of(const std::string& title, const std::string& body) {
    // The promise is shared, so the callback can still set it if it runs after this function has
    // given up on the 30-second wait.
    auto promise = std::make_shared<std::promise<std::optional<std::string>>>();
    auto outcome = promise->get_future();
    send_desktop_notification(APP_ID, title, body,
                              [promise](const orvane::Status& sent) { promise->set_value(error_of(sent)); });
    if (outcome.wait_for(std::chrono::seconds(30)) != std::future_status::ready) {
        ADD_FAILURE() << "no outcome for the notification " << title;
        // Returns a non-empty outcome, so a caller expecting success also fails.
        return "no outcome";
    }
    return outcome.get();
}

TEST_F(NotifierTest, DeliversTitleAndBodyUnderTheApplicationName) {
    start_recorder(false);
    // Non-ASCII text and embedded quotes must arrive byte for byte, and empty strings must still
    // be sent.
    EXPECT_EQ(outcome_of("下载完成", "报告 \"a\".pdf"), std::nullopt);
    EXPECT_EQ(outcome_of("", ""), std::nullopt);

    const std::vector<nlohmann::json> expected = {
        {{"app_name", APP_ID}, {"summary", "下载完成"}, {"body", "报告 \"a\".pdf"}},
        {{"app_name", APP_ID}, {"summary", ""}, {"body", ""}},
    };
    // The record is compared whole and in order, so a lost, duplicated or reordered notification
    // fails.
    EXPECT_EQ(recorded(), expected);
}

TEST_F(NotifierTest, ReportsMissingServer) {
    start_recorder(false);
    // The stopped server may still own its name for a moment, so the test waits until it is gone
    // before sending.
    m_recorder.stop();
    wait_until_no_server();
    const auto error = outcome_of("t", "b");
    ASSERT_TRUE(error.has_value());
    // With no owner of the service name, the call fails with the bus's ServiceUnknown error.
    EXPECT_NE(error->find("ServiceUnknown"), std::string::npos) << *error;
}

// A service that takes every call and never answers holds no caller: each of 50 notifications
// returns to its caller at once (a hung call could only end at the timeout, so none has an
// outcome yet when the last send returns), and each then ends with the timeout.
TEST_F(NotifierTest, AServerThatNeverAnswersHoldsNoCaller) {
    start_recorder(true);
    constexpr int COUNT = 50;
    std::vector<std::future<std::optional<std::string>>> outcomes;
    for (int i = 0; i < COUNT; ++i) {
        auto promise = std::make_shared<std::promise<std::optional<std::string>>>();
        outcomes.push_back(promise->get_future());
        send_desktop_notification(APP_ID, "t" + std::to_string(i), "b",
                                  [promise](const orvane::Status& sent) { promise->set_value(error_of(sent)); });
    }
    // Polled with a zero wait right after the last send; any ready outcome means some send waited
    // for its answer.
    int answered_early = 0;
    for (auto& outcome : outcomes) {
        answered_early += outcome.wait_for(std::chrono::seconds(0)) == std::future_status::ready ? 1 : 0;
    }
    EXPECT_EQ(answered_early, 0);
    for (auto& outcome : outcomes) {
        // Each outcome must arrive within 30 seconds and must be a timeout error, not success.
        ASSERT_EQ(outcome.wait_for(std::chrono::seconds(30)), std::future_status::ready);
        const auto error = outcome.get();
        ASSERT_TRUE(error.has_value());
        EXPECT_NE(error->find("Timeout"), std::string::npos) << *error;
    }
    // All 50 calls reached the recorder even though none was answered.
    EXPECT_EQ(recorded().size(), static_cast<std::size_t>(COUNT));
}

}  // namespace
}  // namespace orvane::notify
