#include "services/ShortcutProperties.h"

#include <shlobj.h>
#include <shobjidl.h>
#include <propvarutil.h>
#include <wrl/client.h>

#include <atomic>

#include "engine/platform/ComInit.h"
#include "engine/platform/LongPath.h"

namespace kf {

namespace {

using Microsoft::WRL::ComPtr;

// The System.AppUserModel properties: ID, ExcludeFromShowInNewInstall,
// PreventPinning and StartPinOption.
constexpr GUID kAppUserModel = {0x9F4C2855, 0x9F79, 0x4B39, {0xA8, 0xD0, 0xE1, 0xD4, 0x2D, 0xE1, 0xD5, 0xF3}};
constexpr PROPERTYKEY IdKey = {kAppUserModel, 5};
constexpr PROPERTYKEY ExcludeFromNewInstallKey = {kAppUserModel, 8};
constexpr PROPERTYKEY PreventPinningKey = {kAppUserModel, 9};
constexpr PROPERTYKEY StartPinOptionKey = {kAppUserModel, 12};

HRESULT CreateShellLinkObject(REFIID interfaceId, void** object) {
    return CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, interfaceId, object);
}

std::atomic<TShellLinkCreator> shellLinkCreator{CreateShellLinkObject};

HRESULT LoadShortcut(const std::wstring& shortcut, ComPtr<IPersistFile>& file) {
    HRESULT result = shellLinkCreator.load()(IID_PPV_ARGS(&file));
    return SUCCEEDED(result) ? file->Load(shortcut.c_str(), STGM_READWRITE) : result;
}

// Loads the shortcut read-write, sets one property, commits it and saves the
// shortcut back to its own file.
HRESULT SetShortcutProperty(const std::wstring& shortcut, const PROPERTYKEY& key, const PROPVARIANT& value) {
    TComInit com;
    ComPtr<IPersistFile> file;
    HRESULT result = LoadShortcut(shortcut, file);
    ComPtr<IPropertyStore> store;
    if (SUCCEEDED(result)) result = file.As(&store);
    if (SUCCEEDED(result)) result = store->SetValue(key, value);
    if (SUCCEEDED(result)) result = store->Commit();
    if (SUCCEEDED(result)) result = file->Save(shortcut.c_str(), TRUE);
    return result;
}

// Sets the value made by Init on an existing shortcut.
template <class TInit>
HRESULT SetExistingShortcutProperty(const std::wstring& shortcut, const PROPERTYKEY& key, TInit init) {
    if (!IsExistingFile(shortcut)) return S_FALSE;
    PROPVARIANT value;
    HRESULT result = init(value);
    if (SUCCEEDED(result)) result = SetShortcutProperty(shortcut, key, value);
    PropVariantClear(&value);
    return result;
}

HRESULT SetFlagProperty(const std::wstring& shortcut, const PROPERTYKEY& key) {
    return SetExistingShortcutProperty(shortcut, key, [](PROPVARIANT& value) {
        return InitPropVariantFromBoolean(TRUE, &value);
    });
}

}  // namespace

HRESULT CreateShellLink(const std::wstring& link, const TShellLinkFields& fields) {
    TComInit com;
    ComPtr<IShellLinkW> shellLink;
    HRESULT result = shellLinkCreator.load()(IID_PPV_ARGS(&shellLink));
    if (SUCCEEDED(result)) result = shellLink->SetPath(fields.Target.c_str());
    if (SUCCEEDED(result)) result = shellLink->SetWorkingDirectory(fields.WorkingFolder.c_str());
    if (SUCCEEDED(result)) result = shellLink->SetArguments(fields.Arguments.c_str());
    if (SUCCEEDED(result)) result = shellLink->SetDescription(fields.Description.c_str());
    if (SUCCEEDED(result)) result = shellLink->SetShowCmd(fields.ShowCommand);
    if (SUCCEEDED(result)) result = shellLink->SetIconLocation(fields.IconFile.c_str(), fields.IconIndex);
    ComPtr<IPersistFile> file;
    if (SUCCEEDED(result)) result = shellLink.As(&file);
    if (SUCCEEDED(result)) result = file->Save(link.c_str(), TRUE);
    return result;
}

HRESULT SetNoPinOnInstall(const std::wstring& shortcut) { return SetStartPinOption(shortcut, false, false); }

HRESULT SetStartPinOption(const std::wstring& shortcut, bool userPinned, bool isDefault) {
    const ULONG option = isDefault ? 0 : userPinned ? 2 : 1;
    return SetExistingShortcutProperty(shortcut, StartPinOptionKey, [&](PROPVARIANT& value) {
        return InitPropVariantFromUInt32(option, &value);
    });
}

HRESULT SetAppUserModelId(const std::wstring& shortcut, const std::wstring& id) {
    return SetExistingShortcutProperty(shortcut, IdKey, [&](PROPVARIANT& value) {
        return InitPropVariantFromString(id.c_str(), &value);
    });
}

HRESULT SetExcludeFromShowInNewInstall(const std::wstring& shortcut) {
    return SetFlagProperty(shortcut, ExcludeFromNewInstallKey);
}

HRESULT SetPreventPinning(const std::wstring& shortcut) { return SetFlagProperty(shortcut, PreventPinningKey); }

HRESULT SetShortcutRunAsAdmin(const std::wstring& shortcut) {
    if (!IsExistingFile(shortcut)) return S_FALSE;
    TComInit com;
    ComPtr<IPersistFile> file;
    HRESULT result = LoadShortcut(shortcut, file);
    ComPtr<IShellLinkDataList> dataList;
    if (SUCCEEDED(result)) result = file.As(&dataList);
    DWORD flags = 0;
    if (SUCCEEDED(result)) result = dataList->GetFlags(&flags);
    if (SUCCEEDED(result)) result = dataList->SetFlags(flags | SLDF_RUNAS_USER);
    if (SUCCEEDED(result)) result = file->Save(shortcut.c_str(), TRUE);
    return result;
}

TShellLinkCreator SetShellLinkCreator(TShellLinkCreator creator) { return shellLinkCreator.exchange(creator); }

}  // namespace kf
