#include "interpreter/ProductRegistration.h"

#include "engine/CommandLine.h"
#include "engine/EngineError.h"
#include "engine/EngineValues.h"
#include "engine/PathText.h"
#include "engine/ProductCache.h"
#include "engine/ScriptVariables.h"
#include "engine/SystemError.h"
#include "engine/TextFile.h"
#include "engine/TraceLog.h"
#include "engine/VersionText.h"
#include "engine/WinHandle.h"

#include <utility>
#include <vector>

namespace kf {

namespace {

TRegKey CreateKey(HKEY root, const std::wstring& path) {
    TRegKey key;
    LSTATUS status = RegCreateKeyExW(root, path.c_str(), 0, nullptr, 0, KEY_SET_VALUE, nullptr, key.Receive(), nullptr);
    if (status != ERROR_SUCCESS) throw EEngineError(SystemErrorText(status) + L"\r\r" + path);
    return key;
}

void SetText(const TRegKey& key, const wchar_t* name, const std::wstring& value) {
    LSTATUS status = RegSetValueExW(key.Get(), name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                                    DWORD((value.size() + 1) * sizeof(wchar_t)));
    if (status != ERROR_SUCCESS) throw EEngineError(SystemErrorText(status));
}

void SetNumber(const TRegKey& key, const wchar_t* name, DWORD value) {
    LSTATUS status =
        RegSetValueExW(key.Get(), name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof(value));
    if (status != ERROR_SUCCESS) throw EEngineError(SystemErrorText(status));
}

std::pair<DWORD, DWORD> DisplayVersionNumbers() {
    std::wstring version = Engine().Script.Uninstall.DisplayVersion;
    DWORD major = static_cast<DWORD>(PopVersionNumber(version));
    DWORD minor = static_cast<DWORD>(PopVersionNumber(version));
    return {major, minor};
}

// The product's own key below a shared parent: one key name, never empty and
// never a path, so that its removal cannot take the parent or a sibling.
bool IsOwnKeyName(const std::wstring& name) { return !name.empty() && name.find(L'\\') == std::wstring::npos; }

std::wstring UninstallKeyName() { return GetScriptVariable(L"TITLE"); }
std::wstring UninstallKeyPath() { return kUninstallKey + UninstallKeyName(); }
std::wstring IdentCacheKeyPath() { return std::wstring(kIdentCacheKey) + Engine().Script.ProductCode; }

void WriteUninstallEntry(const std::wstring& cacheFolder) {
    const UninstallTexts& texts = Engine().Script.Uninstall;
    const std::wstring program = cacheFolder + ExtractFileName(CommandLineParam(0));
    // The cached setup removes the product when it runs with REMOVE=TRUE.
    const std::wstring quoted = L"\"" + program + L"\"";
    auto [major, minor] = DisplayVersionNumbers();
    TRegKey key = CreateKey(ProductRegistrationRoot(), UninstallKeyPath());
    const std::pair<const wchar_t*, std::wstring> values[] = {
        {L"UninstallString", quoted + L" REMOVE=TRUE"},
        {L"DisplayIcon", program},
        {L"DisplayName", GetScriptVariable(L"TITLE")},
        {L"ModifyPath", quoted},
        {L"Publisher", texts.Publisher},
        {L"Contact", texts.Contact},
        {L"HelpLink", texts.HelpLink},
        {L"URLUpdateInfo", texts.URLUpdateInfo},
        {L"Comments", texts.Comments},
        {L"DisplayVersion", texts.DisplayVersion},
        {L"InstallLocation", GetScriptVariable(L"TARGETDIR")},
    };
    for (const auto& [name, value] : values) SetText(key, name, value);
    SetNumber(key, L"VersionMajor", major);
    SetNumber(key, L"VersionMinor", minor);
}

void WriteIdentCache(const std::wstring& cacheFolder) {
    auto [major, minor] = DisplayVersionNumbers();
    TRegKey key = CreateKey(ProductRegistrationRoot(), IdentCacheKeyPath());
    SetText(key, nullptr, cacheFolder);
    SetNumber(key, L"VersionMajor", major);
    SetNumber(key, L"VersionMinor", minor);
}

// A key that cannot be deleted stays: the removal of the product goes on.
void DeleteKey(const std::wstring& path) { RegDeleteTreeW(ProductRegistrationRoot(), path.c_str()); }

}  // namespace

void RegisterProduct(const std::wstring& cacheFolder) {
    if (IsOwnKeyName(UninstallKeyName()))
        WriteUninstallEntry(cacheFolder);
    else
        AppendLogLine(L"<ProductRegistration> no uninstall entry: the title is no key name");
    if (IsOwnKeyName(Engine().Script.ProductCode))
        WriteIdentCache(cacheFolder);
    else
        AppendLogLine(L"<ProductRegistration> no identification entry: the product code is no key name");
}

void UnregisterProduct() {
    if (IsOwnKeyName(UninstallKeyName())) DeleteKey(UninstallKeyPath());
    if (IsOwnKeyName(Engine().Script.ProductCode)) DeleteKey(IdentCacheKeyPath());
}

void WriteInstanceFile(const std::wstring& cacheFolder) {
    const CompiledScriptValues& script = Engine().Script;
    SaveUtf8Lines(cacheFolder + L"instance.dat", {script.ProductCode, script.RevisionCode, GetScriptVariable(L"TITLE")},
                  false);
}

}  // namespace kf
