#include "engine/core/StartSettings.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <stdexcept>
#include <thread>

using namespace kf;

TEST(StartSettings, WindowsShowsNoErrorBoxes) {
    ApplyProcessStartSettings();
    UINT mode = GetErrorMode();
    EXPECT_EQ(mode & (SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX),
              static_cast<UINT>(SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX));
}

TEST(StartSettingsDeathTest, AnUncaughtExceptionEndsQuietly) {
    EXPECT_EXIT(
        {
            ApplyProcessStartSettings();
            std::thread([] { throw std::runtime_error("nobody catches this"); }).join();
        },
        testing::ExitedWithCode(static_cast<int>(kUncaughtExceptionExitCode)), "^$");
}
