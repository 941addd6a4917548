#include "archive/MemberNames.h"

#include <windows.h>

namespace kf::zov {

namespace {

bool IsSeparator(wchar_t c) { return c == L'\\' || c == L'/'; }

bool HasParentComponent(std::wstring_view name)
{
    size_t start = 0;
    while (start <= name.size()) {
        size_t end = start;
        while (end < name.size() && !IsSeparator(name[end]))
            ++end;
        if (name.substr(start, end - start) == L"..")
            return true;
        start = end + 1;
    }
    return false;
}

}  // namespace

bool IsUnsafeMemberName(std::wstring_view name)
{
    if (!name.empty() && IsSeparator(name.front()))
        return true;  // a root, or a UNC or device prefix
    if (name.find(L':') != std::wstring_view::npos)
        return true;  // a drive, or an alternate stream
    return HasParentComponent(name);
}

std::wstring MemberKey(std::wstring_view name)
{
    std::wstring key(name);
    for (wchar_t& c : key)
        if (c == L'/')
            c = L'\\';
    size_t first = key.find_first_not_of(L'\\');
    size_t last = key.find_last_not_of(L'\\');
    key = first == std::wstring::npos ? std::wstring() : key.substr(first, last - first + 1);
    if (!key.empty())
        CharUpperBuffW(key.data(), static_cast<DWORD>(key.size()));
    return key;
}

}  // namespace kf::zov
