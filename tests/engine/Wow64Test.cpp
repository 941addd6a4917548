#include "engine/platform/Wow64.h"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

using namespace kf;

namespace {

// Hands each thread its own saved value and records what every revert got.
class TRecordingRedirection : public IWow64FsRedirection {
public:
    bool Available() override { return true; }
    bool Disable(void*& saved) override {
        ++disables;
        saved = Token();
        return true;
    }
    bool Revert(void* saved) override {
        ++reverts;
        if (saved != Token()) ++foreignValues;
        return true;
    }
    static void* Token() {
        thread_local char mine;
        return &mine;
    }
    std::atomic<int> disables{0}, reverts{0}, foreignValues{0};
};

class Wow64 : public ::testing::Test {
protected:
    void SetUp() override {
        SetWow64FsRedirection(&fake);
        SetSetupPlatform(L"x64");
    }
    void TearDown() override {
        SetWow64FsRedirection(nullptr);
        SetSetupPlatform(L"Win32");
    }
    TRecordingRedirection fake;
};

}  // namespace

TEST_F(Wow64, NestedCallsReachTheSystemOnce) {
    DisableWow64Redirection(false);
    DisableWow64Redirection(false);
    RevertWow64Redirection(false);
    RevertWow64Redirection(false);
    EXPECT_EQ(fake.disables, 1);
    EXPECT_EQ(fake.reverts, 1);
    DisableWow64Redirection(true);
    DisableWow64Redirection(true);
    EXPECT_EQ(fake.disables, 3) << "forced calls always reach the system";
    RevertWow64Redirection(true);
}

TEST_F(Wow64, A32BitSetupNeverSwitches) {
    SetSetupPlatform(L"Win32");
    DisableWow64Redirection(true);
    RevertWow64Redirection(false);
    EXPECT_EQ(fake.disables + fake.reverts, 0);
}

TEST_F(Wow64, EachThreadRevertsWithItsOwnValue) {
    std::atomic<bool> stop{false};
    std::vector<std::thread> workers;
    for (int i = 0; i < 4; ++i)
        workers.emplace_back([&] {
            while (!stop) {
                DisableWow64Redirection(true);
                RevertWow64Redirection(true);
            }
        });
    for (int round = 0; round < 200; ++round) {
        DisableWow64Redirection(false);
        DisableWow64Redirection(false);
        // Let the workers switch in between.
        for (int seen = fake.disables; fake.disables < seen + 4;) std::this_thread::yield();
        RevertWow64Redirection(false);
        RevertWow64Redirection(false);
    }
    stop = true;
    for (std::thread& worker : workers) worker.join();
    EXPECT_EQ(fake.foreignValues, 0);
    EXPECT_EQ(fake.disables, fake.reverts);
}

TEST_F(Wow64, RegistryViewFollowsTheExactPlatformText) {
    ApplyRegistryView();
    EXPECT_EQ(RegistryViewFlag(), uint32_t(KEY_WOW64_64KEY));
    SetSetupPlatform(L"win32");  // only the exact "Win32" means 32-bit
    ApplyRegistryView();
    EXPECT_EQ(RegistryViewFlag(), uint32_t(KEY_WOW64_64KEY));
    SetSetupPlatform(L"Win32");
    ApplyRegistryView();
    EXPECT_EQ(RegistryViewFlag(), uint32_t(KEY_WOW64_32KEY));
    SetSetupPlatform(L"x64");
    ApplyRegistryView();
    UseRegistryView32();
    EXPECT_EQ(RegistryViewFlag(), uint32_t(KEY_WOW64_32KEY));
}
