#pragma once
// The two roads of the IIS operations: the wrapper libraries (IIS 7 and
// later) and the metabase's automation objects (older IIS).
#include "services/IisAdmin.h"

namespace kf {

namespace iislib {
std::wstring ListWebSites();
int FindWebSiteIndex(const std::wstring& name);
bool ReadWebSiteProperty(int index, const std::wstring& folder, const std::wstring& property, std::wstring& value,
                         bool useExtended);
bool WriteWebSiteProperty(int index, const std::wstring& folder, const std::wstring& property,
                          const std::wstring& value, bool useExtended);
bool CreateWebSite(const TWebSite& site);
bool CreateWebVirtualFolder(const TWebVirtualFolder& folder);
bool DeleteWebVirtualFolder(int index, const std::wstring& folder);
bool ControlWebSite(int index, int action);
bool DeleteWebSite(int index);
std::wstring GetWebAnonymousUser();
int GetWebSiteState(int index);
int FindFreeWebSiteIndex();
}  // namespace iislib

namespace iismeta {
std::wstring ListWebSites();
int FindWebSiteIndex(const std::wstring& name);
bool ReadWebSiteProperty(int index, bool siteLevel, const std::wstring& folder, const std::wstring& property,
                         std::wstring& value);
bool WriteWebSiteProperty(int index, bool siteLevel, const std::wstring& folder, const std::wstring& property,
                          const std::wstring& value);
bool CreateWebSite(const TWebSite& site);
bool CreateWebVirtualFolder(const TWebVirtualFolder& folder);
bool DeleteWebVirtualFolder(int index, const std::wstring& folder);
bool ControlWebSite(int index, int action);
bool DeleteWebSite(int index);
std::wstring GetWebAnonymousUser();
int GetWebSiteState(int index);
int FindFreeWebSiteIndex();
}  // namespace iismeta

}  // namespace kf
