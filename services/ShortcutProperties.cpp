#include "services/ShortcutProperties.h"

#include <shobjidl.h>
#include <propvarutil.h>
#include <wrl/client.h>

#include <atomic>

#include "engine/ComInit.h"
#include "engine/LongPath.h"

namespace kf {

namespace {

using Microsoft::WRL::ComPtr;

// System.AppUserModel.StartPinOption
constexpr PROPERTYKEY StartPinOptionKey = {
    {0x9F4C2855, 0x9F79, 0x4B39, {0xA8, 0xD0, 0xE1, 0xD4, 0x2D, 0xE1, 0xD5, 0xF3}}, 12};
constexpr ULONG NoPinOnInstall = 1;

HRESULT CreateShellLinkObject(REFIID interfaceId, void** object) {
    return CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, interfaceId, object);
}

std::atomic<TShellLinkCreator> shellLinkCreator{CreateShellLinkObject};

// Loads the shortcut read-write, sets one property, commits it and saves the
// shortcut back to its own file.
HRESULT SetShortcutProperty(const std::wstring& shortcut, const PROPERTYKEY& key, const PROPVARIANT& value) {
    TComInit com;
    ComPtr<IPersistFile> file;
    HRESULT result = shellLinkCreator.load()(IID_PPV_ARGS(&file));
    if (SUCCEEDED(result)) result = file->Load(shortcut.c_str(), STGM_READWRITE);
    ComPtr<IPropertyStore> store;
    if (SUCCEEDED(result)) result = file.As(&store);
    if (SUCCEEDED(result)) result = store->SetValue(key, value);
    if (SUCCEEDED(result)) result = store->Commit();
    if (SUCCEEDED(result)) result = file->Save(shortcut.c_str(), TRUE);
    return result;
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

HRESULT SetNoPinOnInstall(const std::wstring& shortcut) {
    if (!IsExistingFile(shortcut)) return S_FALSE;
    PROPVARIANT value;
    InitPropVariantFromUInt32(NoPinOnInstall, &value);
    HRESULT result = SetShortcutProperty(shortcut, StartPinOptionKey, value);
    PropVariantClear(&value);
    return result;
}

TShellLinkCreator SetShellLinkCreator(TShellLinkCreator creator) { return shellLinkCreator.exchange(creator); }

}  // namespace kf
