#include "engine/startup/CompatibilityValues.h"

#include "engine/core/PathText.h"
#include "engine/platform/Platform.h"
#include "engine/platform/RegistryAccess.h"

namespace kf {
namespace {

constexpr wchar_t kCompatibilityAssistantKey[] =
    L"Software\\Microsoft\\Windows NT\\CurrentVersion\\AppCompatFlags\\Compatibility Assistant\\Persisted";
constexpr DWORD kNoAssistantPrompt = 32;

}  // namespace

// Hints to the shell and the compatibility assistant; a value that cannot
// be written changes nothing of the setup.
void WriteCompatibilityValues(const std::wstring& exePath) {
    DWORD error = 0;
    if (IsWindows7OrLater())
        WriteRegistryText(HKEY_CLASSES_ROOT, L"Applications\\" + ExtractFileName(exePath), L"IsHostApp", L"", error);
    TVersionRecord version = ReadVersionRecord();
    if (version.valid && version.major == 6 && version.minor == 0)
        WriteRegistryDWord(HKEY_CURRENT_USER, kCompatibilityAssistantKey, exePath, kNoAssistantPrompt, error);
}

}  // namespace kf
