#pragma once
// The IIS 7 configuration as the wrapper libraries see it: the writable
// administration manager of applicationHost.config, reached by late-bound
// automation, and the sites, applications and virtual folders in it. Every
// call raises EEngineError (EOleException) on failure; the exports turn
// that into their failure value.
#include "engine/platform/Automation.h"
#include "engine/platform/ComInit.h"

#include <oaidl.h>

#include <string>

namespace kf::apphost {

constexpr wchar_t kAppHostPath[] = L"MACHINE/WEBROOT/APPHOST";

class TAdminManager {
public:
    // Raises when IIS's administration manager is not registered.
    TAdminManager();
    // The section Name at the configuration path Path.
    TDispatch Section(const std::wstring& name, const std::wstring& path = kAppHostPath) const;
    // The sites collection, and the site element of Id (empty when none).
    TDispatch Sites() const;
    TDispatch SiteById(int id) const;
    // The configuration path of a folder of a site, for location settings.
    std::wstring LocationPath(int siteId, const std::wstring& folder) const;
    void Commit() const;

private:
    TComInit com_;
    TDispatch manager_;
};

int Count(const TDispatch& collection);
TDispatch Item(const TDispatch& collection, int index);
// The first element of Collection whose attribute Name equals Value
// (case-insensitively): its position (-1 when none), or itself (empty).
int IndexOf(const TDispatch& collection, const wchar_t* name, const std::wstring& value);
TDispatch Find(const TDispatch& collection, const wchar_t* name, const std::wstring& value);
// A new element of Kind for Collection; it joins it by AddElement, after
// its attributes are set.
TDispatch NewElement(const TDispatch& collection, const wchar_t* kind);
void AddElement(const TDispatch& collection, const TDispatch& element);
void DeleteElement(const TDispatch& collection, int index);
TDispatch Child(const TDispatch& element, const wchar_t* name);
TDispatch CollectionOf(const TDispatch& element);

std::wstring Text(const TDispatch& element, const wchar_t* attribute);
int Number(const TDispatch& element, const wchar_t* attribute);
void Set(const TDispatch& element, const wchar_t* attribute, const VARIANT& value);
void Set(const TDispatch& element, const wchar_t* attribute, const std::wstring& text);
void Set(const TDispatch& element, const wchar_t* attribute, bool flag);
void SetNumber(const TDispatch& element, const wchar_t* attribute, long long number);

// "/a/b" for "a\b", "/a/b/" or "a/b"; "/" for the root.
std::wstring UrlPath(const std::wstring& folder);
// The application of Site whose path holds Folder best (empty when none),
// and Folder's path relative to it.
TDispatch HoldingApplication(const TDispatch& site, const std::wstring& folder, std::wstring& relative);

// Copies Text into a library caller's buffer of Capacity characters.
void CopyOut(const std::wstring& text, wchar_t* buffer, int capacity);

// Work done with COM; a raised error gives Failure.
template <typename R, typename F>
R Guarded(R failure, F work) {
    try {
        return work();
    } catch (const EEngineError&) {
        return failure;
    }
}

}  // namespace kf::apphost
