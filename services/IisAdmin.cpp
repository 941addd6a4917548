// Each operation takes the wrapper libraries' road when they are ready,
// the metabase's otherwise.
#include "services/IisAdmin.h"

#include "services/IisRoads.h"

namespace kf {

bool CreateWebSite(const TWebSite& site) {
    return IsIisWrapperReady() ? iislib::CreateWebSite(site) : iismeta::CreateWebSite(site);
}

std::wstring ListWebSites() { return IsIisWrapperReady() ? iislib::ListWebSites() : iismeta::ListWebSites(); }

int FindWebSiteIndex(const std::wstring& name) {
    return IsIisWrapperReady() ? iislib::FindWebSiteIndex(name) : iismeta::FindWebSiteIndex(name);
}

bool ReadWebSiteProperty(int index, bool siteLevel, const std::wstring& folder, const std::wstring& property,
                         std::wstring& value, bool useExtended) {
    if (IsIisWrapperReady()) return iislib::ReadWebSiteProperty(index, folder, property, value, useExtended);
    return iismeta::ReadWebSiteProperty(index, siteLevel, folder, property, value);
}

bool WriteWebSiteProperty(int index, bool siteLevel, const std::wstring& folder, const std::wstring& property,
                          const std::wstring& value, bool useExtended) {
    if (IsIisWrapperReady()) return iislib::WriteWebSiteProperty(index, folder, property, value, useExtended);
    return iismeta::WriteWebSiteProperty(index, siteLevel, folder, property, value);
}

bool CreateWebVirtualFolder(const TWebVirtualFolder& folder) {
    return IsIisWrapperReady() ? iislib::CreateWebVirtualFolder(folder) : iismeta::CreateWebVirtualFolder(folder);
}

bool DeleteWebVirtualFolder(int index, const std::wstring& folder) {
    return IsIisWrapperReady() ? iislib::DeleteWebVirtualFolder(index, folder)
                               : iismeta::DeleteWebVirtualFolder(index, folder);
}

bool ControlWebSite(int index, int action) {
    return IsIisWrapperReady() ? iislib::ControlWebSite(index, action) : iismeta::ControlWebSite(index, action);
}

bool DeleteWebSite(int index) { return IsIisWrapperReady() ? iislib::DeleteWebSite(index) : iismeta::DeleteWebSite(index); }

std::wstring GetWebAnonymousUser() {
    return IsIisWrapperReady() ? iislib::GetWebAnonymousUser() : iismeta::GetWebAnonymousUser();
}

int GetWebSiteState(int index) {
    return IsIisWrapperReady() ? iislib::GetWebSiteState(index) : iismeta::GetWebSiteState(index);
}

int FindFreeWebSiteIndex() {
    return IsIisWrapperReady() ? iislib::FindFreeWebSiteIndex() : iismeta::FindFreeWebSiteIndex();
}

}  // namespace kf
