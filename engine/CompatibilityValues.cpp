#include "engine/CompatibilityValues.h"

#include "engine/PathText.h"
#include "engine/Platform.h"
#include "engine/WinHandle.h"

namespace kf {
namespace {

constexpr wchar_t kCompatibilityAssistantKey[] =
    L"Software\\Microsoft\\Windows NT\\CurrentVersion\\AppCompatFlags\\Compatibility Assistant\\Persisted";
constexpr DWORD kNoAssistantPrompt = 32;

TRegKey CreateKey(HKEY root, const std::wstring& path) {
    TRegKey key;
    RegCreateKeyExW(root, path.c_str(), 0, nullptr, 0, KEY_SET_VALUE, nullptr, key.Receive(), nullptr);
    return key;
}

}  // namespace

void WriteCompatibilityValues(const std::wstring& exePath) {
    if (IsWindows7OrLater()) {
        TRegKey key = CreateKey(HKEY_CLASSES_ROOT, L"Applications\\" + ExtractFileName(exePath));
        if (key) RegSetValueExW(key.Get(), L"IsHostApp", 0, REG_SZ, reinterpret_cast<const BYTE*>(L""), sizeof(wchar_t));
    }
    TVersionRecord version = ReadVersionRecord();
    if (version.valid && version.major == 6 && version.minor == 0) {
        TRegKey key = CreateKey(HKEY_CURRENT_USER, kCompatibilityAssistantKey);
        if (key) {
            RegSetValueExW(key.Get(), exePath.c_str(), 0, REG_DWORD, reinterpret_cast<const BYTE*>(&kNoAssistantPrompt),
                           sizeof(kNoAssistantPrompt));
        }
    }
}

}  // namespace kf
