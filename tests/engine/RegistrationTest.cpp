// Self-registration of an installed library: its own dependencies lie beside
// it, and the setup's hardened search path (system folder only) must not
// keep them from loading.
#include "engine/platform/Registration.h"

#include <gtest/gtest.h>

#include <string>

using namespace kf;

TEST(Registration, ALibraryFindsTheLibrariesBesideIt) {
    const std::wstring server = std::wstring(KF_BUILT_FIXTURES) + L"\\registration\\kfregserver.dll";
    EXPECT_TRUE(CallDllRegistration(server, true));
    EXPECT_TRUE(CallDllRegistration(server, false));
    EXPECT_FALSE(CallDllRegistration(std::wstring(KF_BUILT_FIXTURES) + L"\\registration\\missing.dll", true));
}
