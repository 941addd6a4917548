#pragma once
// The two process-wide switches that let a 32-bit setup work on the 64-bit
// side of a 64-bit system: WOW64 file-system redirection and the registry
// view; and the setup's platform text that decides both.
#include <windows.h>

#include <cstdint>
#include <string>
#include <string_view>

namespace kf {

// "Win32" at script start, "ia64" or "x64" after "Set 64 Bit Mode". Only the
// exact text "Win32" means a 32-bit setup.
std::wstring GetSetupPlatform();
void SetSetupPlatform(std::wstring_view platform);
bool IsSetup32Bit();

// The view flag every registry routine adds to its access mask: 0 (none
// chosen), KEY_WOW64_64KEY or KEY_WOW64_32KEY.
uint32_t RegistryViewFlag();
// The view that the setup's platform selects (0 on a 32-bit system).
void ApplyRegistryView();
// The 32-bit view (0 on a 32-bit system).
void UseRegistryView32();

// The platform's view while the scope lasts, the 32-bit view after it.
class TRegistryViewScope {
public:
    TRegistryViewScope() { ApplyRegistryView(); }
    ~TRegistryViewScope() { UseRegistryView32(); }
    TRegistryViewScope(const TRegistryViewScope&) = delete;
    TRegistryViewScope& operator=(const TRegistryViewScope&) = delete;
};

// Redirection is switched per thread. Without Force the calls of one thread
// nest: only its first disable and the matching revert reach the system.
// With Force the system is called regardless. Each revert receives the value
// that its own thread's disable saved. Nothing happens for a "Win32" setup
// or on a 32-bit system.
void DisableWow64Redirection(bool force);
void RevertWow64Redirection(bool force);

// The system calls behind the redirection switch; the default is kernel32's.
class IWow64FsRedirection {
public:
    virtual ~IWow64FsRedirection() = default;
    // False when the system does not offer the call.
    virtual bool Available() = 0;
    virtual bool Disable(void*& saved) = 0;
    virtual bool Revert(void* saved) = 0;
};
// Replaces the system calls (tests); null restores the real ones.
void SetWow64FsRedirection(IWow64FsRedirection* redirection);

}  // namespace kf
