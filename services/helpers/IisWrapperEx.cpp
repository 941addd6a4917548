// The extended IIS wrapper library that the setup carries (resource
// "DLLEX"): any attribute of any configuration section at a site or one of
// its folders, named "section@attribute", for example
// "system.webServer/directoryBrowse@enabled". Answers 1 for success, 0 for
// failure; a value that cannot be read is "!ERROR!".
#include "services/helpers/AppHost.h"

#include <windows.h>

#include <cstdint>
#include <string>

using namespace kf;
using namespace kf::apphost;

namespace {

// The section of Name at the site's folder, and the attribute's name.
TDispatch SectionOf(const TAdminManager& admin, int32_t siteId, const wchar_t* folder, const wchar_t* name,
                    std::wstring& attribute) {
    std::wstring full = name ? name : L"";
    size_t at = full.rfind(L'@');
    if (at == std::wstring::npos || at == 0 || at + 1 == full.size())
        throw EEngineError(L"\"" + full + L"\" names no section attribute.");
    attribute = full.substr(at + 1);
    return admin.Section(full.substr(0, at), admin.LocationPath(siteId, folder ? folder : L""));
}

}  // namespace

extern "C" __declspec(dllexport) BYTE WINAPI GetIISPropertyExW(int32_t siteId, const wchar_t* folder,
                                                                 const wchar_t* name, wchar_t* buffer,
                                                                 int32_t capacity) {
    CopyOut(L"!ERROR!", buffer, capacity);
    return Guarded<BYTE>(0, [&]() -> BYTE {
        TAdminManager admin;
        std::wstring attribute;
        TDispatch section = SectionOf(admin, siteId, folder, name, attribute);
        CopyOut(Text(section, attribute.c_str()), buffer, capacity);
        return 1;
    });
}

extern "C" __declspec(dllexport) int32_t WINAPI SetIISPropertyExW(int32_t siteId, const wchar_t* folder,
                                                                    const wchar_t* name, const wchar_t* value) {
    return Guarded(0, [&] {
        TAdminManager admin;
        std::wstring attribute;
        Set(SectionOf(admin, siteId, folder, name, attribute), attribute.c_str(), std::wstring(value ? value : L""));
        admin.Commit();
        return 1;
    });
}
