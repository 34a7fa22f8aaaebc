/*
 * Death tests for run_application. A context builder that throws, and a shell with no display,
 * must each end the process with exit code 101 and the expected message on standard error.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <stdexcept>

#include "native/src/app/startup.h"

namespace {

using namespace orvane;

TEST(StartupDeathTest, FailedContextExits101WithoutAWindow) {
    // The threadsafe style re-executes the test binary to run each death statement, instead of
    // forking a process that may already have threads.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const app::ContextBuilder failing = [](assets::AssetTable) -> app::ApplicationContext {
        throw std::runtime_error("broken constant");
    };
    // run_application returns the code, so std::exit hands it to the death test as the process
    // exit status.
    EXPECT_EXIT(std::exit(app::run_application(app::assemble_shell(), failing)), testing::ExitedWithCode(101),
                "the generated application context failed during its creation");
}

TEST(StartupDeathTest, ShellThatCannotRunExits101) {
    // The display variables are unset inside the death statement, so only the child process loses
    // them.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // Without a display the shell cannot build the application.
    EXPECT_EXIT(
        {
            unsetenv("DISPLAY");
            unsetenv("WAYLAND_DISPLAY");
            std::exit(app::run_application(app::assemble_shell(), app::build_context));
        },
        testing::ExitedWithCode(101), "error while running the application: ");
}

}  // namespace
