#include "engine/startup/CompatibilityValues.h"

#include "engine/core/PathText.h"
#include "engine/platform/Platform.h"
#include "engine/platform/RegistryAccess.h"

namespace kf {
namespace {

constexpr wchar_t kCompatibilityAssistantKey[] =
    L"Software\\Microsoft\\Windows NT\\CurrentVersion\\AppCompatFlags\\Compatibility Assistant\\Persisted";
constexpr DWORD kNoAssistantPrompt = 32;
constexpr wchar_t kHostAppValue[] = L"IsHostApp";

std::wstring HostAppKey(const std::wstring& exePath) { return L"Applications\\" + ExtractFileName(exePath); }

bool IsVista() {
    TVersionRecord version = ReadVersionRecord();
    return version.valid && version.major == 6 && version.minor == 0;
}

bool HoldsNothing(HKEY root, const std::wstring& key) {
    TRegKey opened = OpenKeyForRead(root, key);
    DWORD subKeys = 0, values = 0;
    return opened &&
           RegQueryInfoKeyW(opened.Get(), nullptr, nullptr, nullptr, &subKeys, nullptr, nullptr, &values, nullptr,
                            nullptr, nullptr, nullptr) == ERROR_SUCCESS &&
           subKeys == 0 && values == 0;
}

// The key goes with the value when nothing else is left in it: another
// program's verbs under the same file name stay.
void RemoveHostAppMark(const std::wstring& exePath) {
    const std::wstring key = HostAppKey(exePath);
    DeleteRegistryValue(HKEY_CLASSES_ROOT, key, kHostAppValue);
    if (HoldsNothing(HKEY_CLASSES_ROOT, key)) RegDeleteKeyW(HKEY_CLASSES_ROOT, key.c_str());
}

}  // namespace

TCompatibilityMarks WriteCompatibilityValues(const std::wstring& exePath) {
    TCompatibilityMarks written;
    DWORD error = 0;
    if (IsWindows7OrLater()) {
        written.HostApp = !ReadRegistryText(HKEY_CLASSES_ROOT, HostAppKey(exePath), kHostAppValue) &&
                          WriteRegistryText(HKEY_CLASSES_ROOT, HostAppKey(exePath), kHostAppValue, L"", error);
    }
    if (IsVista()) {
        written.Assistant = !ReadRegistryDWord(HKEY_CURRENT_USER, kCompatibilityAssistantKey, exePath) &&
                            WriteRegistryDWord(HKEY_CURRENT_USER, kCompatibilityAssistantKey, exePath,
                                               kNoAssistantPrompt, error);
    }
    return written;
}

void WithdrawCompatibilityValues(const std::wstring& exePath, const TCompatibilityMarks& written, bool productLeft,
                                 bool productRemoved) {
    if (productLeft && !productRemoved) return;
    if (written.HostApp || productRemoved) RemoveHostAppMark(exePath);
    if (written.Assistant || productRemoved) DeleteRegistryValue(HKEY_CURRENT_USER, kCompatibilityAssistantKey, exePath);
}

}  // namespace kf
