#include "interpreter/ProductRegistration.h"

#include "engine/core/CommandLine.h"
#include "engine/core/EngineError.h"
#include "engine/core/EngineValues.h"
#include "engine/core/PathText.h"
#include "engine/core/ScriptVariables.h"
#include "engine/core/Text.h"
#include "engine/core/TextFile.h"
#include "engine/core/TraceLog.h"
#include "engine/core/VersionText.h"
#include "engine/platform/LongPath.h"
#include "engine/platform/RegistryAccess.h"
#include "engine/platform/SystemError.h"
#include "engine/records/InstanceFile.h"
#include "engine/records/NativeLog.h"
#include "engine/records/ProductCache.h"
#include "interpreter/RunEnvironment.h"

#include <optional>
#include <utility>
#include <vector>

namespace kf {

namespace {

// Both entries live in the registry's own view of the setup program, as
// the cache and the uninstall look them up.
void SetText(const std::wstring& path, const wchar_t* name, const std::wstring& value) {
    DWORD error = 0;
    if (!WriteRegistryText(ProductRegistrationRoot(), path, name, value, error))
        throw EEngineError(SystemErrorText(error) + L"\r\r" + path);
}

void SetNumber(const std::wstring& path, const wchar_t* name, DWORD value) {
    DWORD error = 0;
    if (!WriteRegistryDWord(ProductRegistrationRoot(), path, name, value, error))
        throw EEngineError(SystemErrorText(error) + L"\r\r" + path);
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
    const std::wstring path = UninstallKeyPath();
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
    for (const auto& [name, value] : values) SetText(path, name, value);
    SetNumber(path, L"VersionMajor", major);
    SetNumber(path, L"VersionMinor", minor);
}

void WriteIdentCache(const std::wstring& cacheFolder) {
    auto [major, minor] = DisplayVersionNumbers();
    const std::wstring path = IdentCacheKeyPath();
    SetText(path, L"", cacheFolder);
    SetNumber(path, L"VersionMajor", major);
    SetNumber(path, L"VersionMinor", minor);
}

// A key that names another build's cache folder is that build's (a newer
// one with a product code of its own registered the title over this one's,
// or one with this product code lives on beside it): it stays. False when
// a key of this build's stays, which cannot be deleted.
bool DeleteOwnKey(const std::wstring& path, const std::wstring& named, const std::wstring& cacheFolder) {
    const HKEY root = ProductRegistrationRoot();
    if (!OpenKeyForRead(root, path)) return true;
    if (named.empty() || !SameText(IncludeTrailingBackslash(named), cacheFolder)) {
        AppendLogLine(
            {L"<ProductRegistration> ", path, L" kept, it names another build's cache folder: \"", named, L"\""});
        return true;
    }
    return DeleteRegistryKeyTree(root, path) || !OpenKeyForRead(root, path);
}

std::wstring IdentCacheFolder() {
    std::wstring folder;
    ReadIdentCacheFolder(ProductRegistrationRoot(), Engine().Script.ProductCode, folder);
    return folder;
}

// Whether the build whose cache folder Folder holds Instance is installed.
bool IsBuildInstalled(const std::wstring& folder, const TInstanceFile& instance) {
    if (SameText(instance.ProductCode, Engine().Script.ProductCode)) return SameText(IncludeTrailingBackslash(IdentCacheFolder()), folder);
    const int state = QueryMsiProductState(instance.ProductCode);
    return state == kProductInstalled || state == kProductAdvertised || HasNativeLogs(instance.ProductCode);
}

}  // namespace

TTitleHolder TitleHolder() {
    const HKEY root = ProductRegistrationRoot();
    if (!IsOwnKeyName(UninstallKeyName()) || !OpenKeyForRead(root, UninstallKeyPath())) return TTitleHolder::None;
    const std::wstring named = ExtractFilePath(UninstallProgramUnder(root));
    return !named.empty() && SameText(named, ProductCacheFolderIn(IsAllUsersProduct())) ? TTitleHolder::ThisBuild
                                                                                        : TTitleHolder::OtherBuild;
}

std::wstring NewerBuildHoldingTitle() {
    const HKEY root = ProductRegistrationRoot();
    if (TitleHolder() != TTitleHolder::OtherBuild) return {};
    const std::wstring folder = ExtractFilePath(UninstallProgramUnder(root));
    const std::optional<TInstanceFile> instance = folder.empty() ? std::nullopt : ReadInstanceFile(folder);
    const std::wstring version = ReadRegistryText(root, UninstallKeyPath(), L"DisplayVersion").value_or(L"");
    if (!instance || instance->ProductCode.empty() || !IsBuildInstalled(folder, *instance) ||
        !IsVersionGreater(version, Engine().Script.Uninstall.DisplayVersion))
        return {};
    return L"\"" + instance->Title + L"\" " + version + L", its setup in " + folder;
}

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

bool UnregisterProduct() {
    const std::wstring cacheFolder = ProductCacheFolderIn(IsAllUsersProduct());
    const std::wstring entryFolder = ExtractFilePath(UninstallProgramUnder(ProductRegistrationRoot()));
    bool gone = true;
    if (IsOwnKeyName(UninstallKeyName())) gone = DeleteOwnKey(UninstallKeyPath(), entryFolder, cacheFolder);
    if (IsOwnKeyName(Engine().Script.ProductCode))
        gone = DeleteOwnKey(IdentCacheKeyPath(), IdentCacheFolder(), cacheFolder) && gone;
    return gone;
}

bool HoldsInstalledProduct(const std::wstring& cacheFolder) {
    const std::wstring& code = Engine().Script.ProductCode;
    const std::optional<TInstanceFile> instance = ReadInstanceFile(cacheFolder);
    return SameText(IncludeTrailingBackslash(IdentCacheFolder()), cacheFolder) ||
           SameText(ExtractFilePath(InstalledUninstallProgram()), cacheFolder) ||
           (instance && SameText(instance->ProductCode, code)) ||
           IsExistingFile(NativeLogFileNames(cacheFolder + code).front());
}

void WriteInstanceFile(const std::wstring& cacheFolder) {
    const CompiledScriptValues& script = Engine().Script;
    SaveUtf8Lines(cacheFolder + L"instance.dat", {script.ProductCode, script.RevisionCode, GetScriptVariable(L"TITLE")},
                  false);
}

}  // namespace kf
