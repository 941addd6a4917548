// The older road: the IIS metabase through the directory-service provider's
// automation objects (IIsWebService, IIsWebServer, IIsWebVirtualDir). Every
// raised error ends an operation with its failure value.
#include "engine/core/Text.h"
#include "engine/platform/Automation.h"
#include "engine/platform/ComInit.h"
#include "services/IisRoads.h"

#include <iads.h>

#include <algorithm>
#include <functional>
#include <vector>

namespace kf {

namespace {

std::wstring serverName;
// Far beyond any server's sites: a service that answers every index ends
// the search for a free one as a failure.
constexpr int kMaxSiteIndex = 1000000;

TDispatch Service() {
    TDispatch space = TDispatch::Create(L"IISNamespace");
    return space.Object(L"GetObject", {&TArg(std::wstring(L"IIsWebService")), &TArg(serverName + L"/w3svc")});
}

TDispatch Site(const TDispatch& service, int index) {
    return service.Object(L"GetObject", {&TArg(std::wstring(L"IIsWebServer")), &TArg(IntToText(index))});
}

std::wstring FolderPath(const std::wstring& folder) { return folder.empty() ? L"Root" : L"Root/" + folder; }

TDispatch VirtualFolder(const TDispatch& site, const std::wstring& folder) {
    return site.Object(L"GetObject", {&TArg(std::wstring(L"IIsWebVirtualDir")), &TArg(FolderPath(folder))});
}

void Put(const TDispatch& object, const wchar_t* name, const std::wstring& text) {
    object.Put(name, TArg(text).Get());
}
void Put(const TDispatch& object, const wchar_t* name, int number) { object.Put(name, TArg(number).Get()); }
void PutFlag(const TDispatch& object, const wchar_t* name, bool flag) { object.Put(name, TArg(flag).Get()); }

std::wstring TextOf(const TDispatch& object, const wchar_t* name) {
    TVariant value;
    object.Get(name, value.Get());
    return VariantToListText(value.Get());
}

// Runs Work with COM; a raised error gives Failure.
template <typename R>
R Guarded(R failure, const std::function<R()>& work) {
    try {
        TComInit com;
        return work();
    } catch (const EEngineError&) {
        return failure;
    }
}

// The web sites among the service's children, in enumeration order, until
// the end or an error.
void EachWebSite(const TDispatch& service, const std::function<bool(const TDispatch&)>& visit) {
    Microsoft::WRL::ComPtr<IADsContainer> container;
    OleCheck(service.Get()->QueryInterface(IID_IADsContainer, reinterpret_cast<void**>(container.GetAddressOf())));
    Microsoft::WRL::ComPtr<IUnknown> unknown;
    OleCheck(container->get__NewEnum(&unknown));
    Microsoft::WRL::ComPtr<IEnumVARIANT> children;
    OleCheck(unknown.As(&children));
    children->Reset();
    for (;;) {
        TVariant child;
        ULONG fetched = 0;
        if (children->Next(1, &child, &fetched) != S_OK || fetched == 0) return;
        if (child.Get().vt != VT_DISPATCH) continue;
        TDispatch object = TDispatch::FromVariant(child.Get());
        if (SameText(TextOf(object, L"Class"), L"IIsWebServer") && !visit(object)) return;
    }
}

bool CreateSiteAt(const TDispatch& service, const TWebSite& s, int index) {
    TDispatch site;
    try {
        site = Site(service, index);
    } catch (const EEngineError&) {
        site = service.Object(L"Create", {&TArg(std::wstring(L"IIsWebServer")), &TArg(IntToText(index))});
    }
    Put(site, L"ServerComment", s.Name);
    if (!s.Port.empty()) Put(site, L"ServerBindings", s.IpAddress + L":" + s.Port + L":" + s.HostHeader);
    if (!s.SecurePort.empty()) Put(site, L"SecureBindings", s.IpAddress + L":" + s.SecurePort + L":" + s.HostHeader);
    Put(site, L"ConnectionTimeout", s.ConnectionTimeout);
    PutFlag(site, L"AllowKeepAlive", s.AllowKeepAlive);
    Put(site, L"LogType", s.EnableLogging ? 1 : 0);
    if (s.EnableLogging) PutFlag(site, L"DontLog", false);
    // The two service extensions are optional: a service without them
    // still gets its site.
    auto optional = [&](const wchar_t* method, const wchar_t* argument) {
        try {
            service.Call(method, {&TArg(std::wstring(argument))});
        } catch (const EEngineError&) {
            // An older service has no such extension list.
        }
    };
    if (s.EnableAsp) optional(L"EnableWebServiceExtension", L"ASP");
    if (s.AllowExecutables) optional(L"EnableExtensionFile", L"*.exe");
    if (s.EnableAsp || s.AllowExecutables) service.Call(L"SetInfo", {});
    Put(site, L"MaxConnections", s.UnlimitedConnections ? -1 : s.MaxConnections);
    Put(site, L"ServerSize", s.ServerSize);
    site.Call(L"SetInfo", {});
    return true;
}

// The application pool of the folder, made when missing; none when that fails.
bool UsePool(const TDispatch& service, const std::wstring& name) {
    try {
        TDispatch pools =
            service.Object(L"GetObject", {&TArg(std::wstring(L"IISApplicationPools")), &TArg(std::wstring(L"AppPools"))});
        try {
            pools.Object(L"GetObject", {&TArg(std::wstring(L"IISApplicationPool")), &TArg(name)});
        } catch (const EEngineError&) {
            pools.Object(L"Create", {&TArg(std::wstring(L"IISApplicationPool")), &TArg(name)}).Call(L"SetInfo", {});
        }
        return true;
    } catch (const EEngineError&) {
        return false;
    }
}

void AddMimeMap(const TDispatch& folder, const std::wstring& entry) {
    auto [extension, type] = SplitAtSeparator(entry, L"=");
    TVariant maps;
    folder.Get(L"MimeMap", maps.Get());
    LONG low = 0, high = -1;
    if (maps.Get().vt & VT_ARRAY) {
        SafeArrayGetLBound(maps.Get().parray, 1, &low);
        SafeArrayGetUBound(maps.Get().parray, 1, &high);
    }
    TDispatch map = TDispatch::Create(L"MimeMap");
    Put(map, L"Extension", extension);
    Put(map, L"MimeType", type);
    SAFEARRAY* grown = SafeArrayCreateVector(VT_VARIANT, 0, static_cast<ULONG>(high - low + 2));
    for (LONG i = low; i <= high; ++i) {
        TVariant element;
        SafeArrayGetElement(maps.Get().parray, &i, &element);
        LONG at = i - low;
        SafeArrayPutElement(grown, &at, &element);
    }
    VARIANT added{};
    added.vt = VT_DISPATCH;
    added.pdispVal = map.Get();
    LONG last = high - low + 1;
    SafeArrayPutElement(grown, &last, &added);
    TVariant array;
    array.Get().vt = VT_ARRAY | VT_VARIANT;
    array.Get().parray = grown;
    folder.Put(L"MimeMap", array.Get());
    folder.Call(L"SetInfo", {});
}

std::vector<std::wstring> CommaEntries(const std::wstring& text) {
    std::vector<std::wstring> entries;
    for (size_t start = 0; start < text.size();) {
        size_t comma = std::min(text.find(L',', start), text.size());
        if (comma > start) entries.push_back(text.substr(start, comma - start));
        start = comma + 1;
    }
    return entries;
}

bool ConfigureFolder(const TDispatch& service, const TDispatch& site, const TWebVirtualFolder& f) {
    TDispatch folder;
    try {
        folder = VirtualFolder(site, f.Folder);
    } catch (const EEngineError&) {
        folder = site.Object(L"Create", {&TArg(std::wstring(L"IIsWebVirtualDir")), &TArg(FolderPath(f.Folder))});
    }
    Put(folder, L"Path", f.Path);
    PutFlag(folder, L"AccessSource", f.AccessSource);
    PutFlag(folder, L"AccessRead", f.AccessRead);
    PutFlag(folder, L"AccessWrite", f.AccessWrite);
    PutFlag(folder, L"EnableDirBrowsing", f.DirectoryBrowsing);
    PutFlag(folder, L"DontLog", !f.LogVisits);
    PutFlag(folder, L"ContentIndexed", f.ContentIndexed);
    if (!f.AppPool.empty() && UsePool(service, f.AppPool)) Put(folder, L"AppPoolId", f.AppPool);
    if (f.Isolation != 0) {
        static constexpr int kModes[] = {0, 0, 2, 1};
        int mode = f.Isolation >= 1 && f.Isolation <= 3 ? kModes[f.Isolation] : f.Isolation;
        folder.Call(L"AppCreate2", {&TArg(mode)});
        Put(folder, L"AppFriendlyName", f.AppPool);
    }
    PutFlag(folder, L"AccessScript", f.ExecuteLevel > 0);
    PutFlag(folder, L"AccessExecute", f.ExecuteLevel > 1);
    PutFlag(folder, L"EnableDefaultDoc", f.EnableDefaultDocument);
    Put(folder, L"DefaultDoc", f.DefaultDocuments);
    PutFlag(folder, L"EnableDocFooter", !f.Footer.empty());
    if (!f.Footer.empty()) Put(folder, L"DefaultDocFooter", f.Footer);
    PutFlag(folder, L"AuthAnonymous", f.AuthAnonymous);
    PutFlag(folder, L"AuthNTLM", f.AuthNtlm);
    PutFlag(folder, L"AuthBasic", f.AuthBasic);
    folder.Call(L"SetInfo", {});
    for (const std::wstring& entry : CommaEntries(f.MimeMaps)) AddMimeMap(folder, entry);
    return true;
}

}  // namespace

void SetIisServerName(const std::wstring& name) { serverName = name; }

namespace iismeta {

int FindFreeWebSiteIndex() {
    return Guarded<int>(-1, [] {
        TDispatch service = Service();
        for (int index = 1; index <= kMaxSiteIndex; ++index) {
            try {
                Site(service, index);
            } catch (const EEngineError&) {
                return index;
            }
        }
        return -1;
    });
}

int GetWebSiteState(int index) {
    return Guarded<int>(-1, [&] {
        long long state = -1;
        return TryTextToInt(TextOf(Site(Service(), index), L"Status"), state) ? static_cast<int>(state) : -1;
    });
}

bool CreateWebSite(const TWebSite& s) {
    return Guarded<bool>(false, [&] {
        long long index = 0;
        if (!TryTextToInt(s.IndexText, index)) index = FindFreeWebSiteIndex();
        return CreateSiteAt(Service(), s, static_cast<int>(index));
    });
}

std::wstring ListWebSites() {
    std::wstring names;
    Guarded<bool>(false, [&] {
        EachWebSite(Service(), [&](const TDispatch& site) {
            if (!names.empty()) names += L"$NEWLINE$";
            names += TextOf(site, L"ServerComment");
            return true;
        });
        return true;
    });
    return names;
}

int FindWebSiteIndex(const std::wstring& name) {
    return Guarded<int>(0, [&] {
        int found = 0;
        EachWebSite(Service(), [&](const TDispatch& site) {
            if (TextOf(site, L"ServerComment") != name) return true;
            long long index = 0;
            found = TryTextToInt(TextOf(site, L"Name"), index) ? static_cast<int>(index) : 0;
            return false;
        });
        return found;
    });
}

bool ReadWebSiteProperty(int index, bool siteLevel, const std::wstring& folder, const std::wstring& property,
                         std::wstring& value) {
    value = L"!ERROR!";
    return Guarded<bool>(false, [&] {
        TDispatch site = Site(Service(), index);
        TDispatch target = siteLevel ? site : VirtualFolder(site, folder);
        TVariant read;
        target.Call(L"Get", {&TArg(property)}, &read.Get());
        value = VariantToListText(read.Get());
        return true;
    });
}

bool WriteWebSiteProperty(int index, bool siteLevel, const std::wstring& folder, const std::wstring& property,
                          const std::wstring& value) {
    return Guarded<bool>(false, [&] {
        TDispatch site = Site(Service(), index);
        TDispatch target = siteLevel ? site : VirtualFolder(site, folder);
        target.Call(L"Put", {&TArg(property), &TArg(value)});
        target.Call(L"SetInfo", {});
        return true;
    });
}

bool CreateWebVirtualFolder(const TWebVirtualFolder& f) {
    return Guarded<bool>(false, [&] {
        TDispatch service = Service();
        return ConfigureFolder(service, Site(service, f.SiteIndex), f);
    });
}

bool DeleteWebVirtualFolder(int index, const std::wstring& folder) {
    return Guarded<bool>(false, [&] {
        Site(Service(), index).Call(L"Delete", {&TArg(std::wstring(L"IIsWebVirtualDir")), &TArg(FolderPath(folder))});
        return true;
    });
}

bool ControlWebSite(int index, int action) {
    if (GetWebSiteState(index) == -1) return false;
    return Guarded<bool>(false, [&] {
        TDispatch site = Site(Service(), index);
        static constexpr const wchar_t* kActions[] = {L"Start", L"Stop", L"Pause", L"Continue"};
        if (action < 0 || action > 3) return false;
        if (action >= 2) site.Call(L"Start", {});
        site.Call(kActions[action], {});
        return true;
    });
}

bool DeleteWebSite(int index) {
    return Guarded<bool>(false, [&] {
        Service().Call(L"Delete", {&TArg(std::wstring(L"IIsWebServer")), &TArg(IntToText(index))});
        return true;
    });
}

// The account of a temporary site made for the question; the site is
// deleted again on every path once it was made.
std::wstring GetWebAnonymousUser() {
    int index = FindFreeWebSiteIndex();
    if (index == -1) return {};
    return Guarded<std::wstring>(L"", [&] {
        TDispatch service = Service();
        const std::wstring number = IntToText(index);
        TDispatch site = service.Object(L"Create", {&TArg(std::wstring(L"IIsWebServer")), &TArg(number)});
        std::wstring name;
        try {
            site.Call(L"SetInfo", {});
            name = TextOf(site, L"AnonymousUserName");
        } catch (const EEngineError&) {
            name.clear();
        }
        service.Call(L"Delete", {&TArg(std::wstring(L"IIsWebServer")), &TArg(number)});
        return name;
    });
}

}  // namespace iismeta

}  // namespace kf
