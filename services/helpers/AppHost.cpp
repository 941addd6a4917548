#include "services/helpers/AppHost.h"

#include "engine/core/Text.h"
#include "engine/platform/WmiText.h"

#include <algorithm>

namespace kf::apphost {

std::wstring UrlPath(const std::wstring& folder) {
    std::wstring path = L"/";
    for (wchar_t c : folder) {
        wchar_t next = c == L'\\' ? L'/' : c;
        if (next == L'/' && path.back() == L'/') continue;
        path += next;
    }
    if (path.size() > 1 && path.back() == L'/') path.pop_back();
    return path;
}

namespace {

bool IsUnder(const std::wstring& path, const std::wstring& base) {
    if (base == L"/") return true;
    return SameText(path.substr(0, base.size()), base) && (path.size() == base.size() || path[base.size()] == L'/');
}

}  // namespace

TAdminManager::TAdminManager() : manager_(TDispatch::Create(L"Microsoft.ApplicationHost.WritableAdminManager")) {
    manager_.Put(L"CommitPath", TArg(std::wstring(kAppHostPath)).Get());
}

TDispatch TAdminManager::Section(const std::wstring& name, const std::wstring& path) const {
    TArg section(name), at(path);
    return manager_.Object(L"GetAdminSection", {&section, &at});
}

TDispatch TAdminManager::Sites() const { return CollectionOf(Section(L"system.applicationHost/sites")); }

TDispatch TAdminManager::SiteById(int id) const { return Find(Sites(), L"id", IntToText(id)); }

std::wstring TAdminManager::LocationPath(int siteId, const std::wstring& folder) const {
    TDispatch site = SiteById(siteId);
    if (site.Empty()) throw EEngineError(L"There is no site " + IntToText(siteId) + L".");
    std::wstring path = std::wstring(kAppHostPath) + L"/" + Text(site, L"name");
    std::wstring relative = UrlPath(folder);
    return relative == L"/" ? path : path + relative;
}

void TAdminManager::Commit() const { manager_.Call(L"CommitChanges", {}); }

namespace {

int NumberOf(const std::wstring& text) {
    long long number = 0;
    if (!TryTextToInt(text, number)) throw EEngineError(L"\"" + text + L"\" is no number.");
    return static_cast<int>(number);
}

}  // namespace

int Count(const TDispatch& collection) {
    TVariant count;
    collection.Get(L"Count", count.Get());
    return NumberOf(VariantToListText(count.Get()));
}

TDispatch Item(const TDispatch& collection, int index) {
    TArg at(index);
    return collection.Object(L"Item", {&at});
}

int IndexOf(const TDispatch& collection, const wchar_t* name, const std::wstring& value) {
    for (int i = 0, count = Count(collection); i < count; ++i)
        if (SameText(Text(Item(collection, i), name), value)) return i;
    return -1;
}

TDispatch Find(const TDispatch& collection, const wchar_t* name, const std::wstring& value) {
    int index = IndexOf(collection, name, value);
    return index < 0 ? TDispatch() : Item(collection, index);
}

TDispatch NewElement(const TDispatch& collection, const wchar_t* kind) {
    TArg name{std::wstring(kind)};
    return collection.Object(L"CreateNewElement", {&name});
}

void AddElement(const TDispatch& collection, const TDispatch& element) {
    VARIANT added;
    added.vt = VT_DISPATCH;
    added.pdispVal = element.Get();
    collection.Call(L"AddElement", {&added});
}

void DeleteElement(const TDispatch& collection, int index) {
    TArg at(index);
    collection.Call(L"DeleteElement", {&at});
}

TDispatch Child(const TDispatch& element, const wchar_t* name) {
    TArg child{std::wstring(name)};
    return element.Object(L"GetElementByName", {&child});
}

TDispatch CollectionOf(const TDispatch& element) { return element.Object(L"Collection"); }

namespace {

TDispatch Property(const TDispatch& element, const wchar_t* attribute) {
    TArg name{std::wstring(attribute)};
    return element.Object(L"GetPropertyByName", {&name});
}

}  // namespace

std::wstring Text(const TDispatch& element, const wchar_t* attribute) {
    TVariant value;
    Property(element, attribute).Get(L"Value", value.Get());
    return VariantToListText(value.Get());
}

int Number(const TDispatch& element, const wchar_t* attribute) { return NumberOf(Text(element, attribute)); }

void Set(const TDispatch& element, const wchar_t* attribute, const VARIANT& value) {
    Property(element, attribute).Put(L"Value", value);
}

void Set(const TDispatch& element, const wchar_t* attribute, const std::wstring& text) {
    Set(element, attribute, TArg(text).Get());
}

void Set(const TDispatch& element, const wchar_t* attribute, bool flag) { Set(element, attribute, TArg(flag).Get()); }

void SetNumber(const TDispatch& element, const wchar_t* attribute, long long number) {
    VARIANT value;
    value.vt = VT_I8;
    value.llVal = number;
    Set(element, attribute, value);
}

TDispatch HoldingApplication(const TDispatch& site, const std::wstring& folder, std::wstring& relative) {
    std::wstring path = UrlPath(folder);
    TDispatch applications = CollectionOf(site), holder;
    std::wstring holderPath;
    for (int i = 0, count = Count(applications); i < count; ++i) {
        TDispatch application = Item(applications, i);
        std::wstring appPath = Text(application, L"path");
        if (IsUnder(path, appPath) && appPath.size() > holderPath.size()) holder = application, holderPath = appPath;
    }
    relative = holderPath == L"/" ? path : UrlPath(path.substr(holderPath.size()));
    return holder;
}

void CopyOut(const std::wstring& text, wchar_t* buffer, int capacity) {
    if (!buffer || capacity <= 0) return;
    size_t length = std::min(text.size(), static_cast<size_t>(capacity - 1));
    text.copy(buffer, length);
    buffer[length] = L'\0';
}

}  // namespace kf::apphost
