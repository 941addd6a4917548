#include "net/Url.h"

#include "engine/core/Text.h"

#include <algorithm>

namespace kf {

namespace {

// The previous path's folder: up to and including its last "/".
std::wstring FolderOf(std::wstring_view path) {
    const int slash = PosR(L"/", path);
    return slash == 0 ? L"/" : std::wstring(path.substr(0, static_cast<size_t>(slash)));
}

std::wstring ParentRelative(std::wstring_view url, std::wstring_view previousPath) {
    std::wstring folder = FolderOf(previousPath);
    while (url.starts_with(L"../")) {
        url.remove_prefix(3);
        if (folder.size() > 1) folder.pop_back();
        size_t slash = folder.rfind(L'/');
        folder = slash == std::wstring::npos ? L"/" : folder.substr(0, slash + 1);
    }
    return folder + std::wstring(url);
}

bool IsSchemeText(std::wstring_view text) {
    for (wchar_t c : text)
        if (!((c >= L'a' && c <= L'z') || (c >= L'0' && c <= L'9') || c == L'+' || c == L'-' || c == L'.')) return false;
    return !text.empty();
}

void SplitAuthority(std::wstring_view rest, TUrlParts& parts) {
    size_t slash = rest.find(L'/');
    size_t query = rest.find(L'?');
    size_t pathStart = std::min(slash, query);
    if (pathStart != std::wstring_view::npos) parts.Path = rest.substr(pathStart);
    std::wstring_view authority = rest.substr(0, pathStart);
    size_t at = authority.rfind(L'@');
    size_t colon = authority.rfind(L':');
    size_t hostStart = at == std::wstring_view::npos ? 0 : at + 1;
    if (colon != std::wstring_view::npos && (at == std::wstring_view::npos || colon > at)) {
        parts.Port = authority.substr(colon + 1);
        parts.Host = authority.substr(hostStart, colon - hostStart);
    } else {
        parts.Host = authority.substr(hostStart);
    }
    if (at == std::wstring_view::npos) return;
    // A ":" or "@" of a name or password comes escaped.
    std::wstring_view user = authority.substr(0, at);
    size_t split = user.find(L':');
    parts.User = PercentDecode(user.substr(0, split));
    if (split != std::wstring_view::npos) parts.Pass = PercentDecode(user.substr(split + 1));
}

}  // namespace

TUrlParts ParseURL(std::wstring_view url, std::wstring_view previousPath) {
    TUrlParts parts;
    if (url.empty()) return parts;
    if (url.starts_with(L"./")) {
        parts.Path = FolderOf(previousPath) + std::wstring(url.substr(2));
        return parts;
    }
    if (url.starts_with(L"../")) {
        parts.Path = ParentRelative(url, previousPath);
        return parts;
    }
    size_t marker = url.find(L"://");
    if (marker != std::wstring_view::npos) {
        std::wstring scheme = LowerCase(url.substr(0, marker));
        if (IsSchemeText(scheme)) {
            parts.Proto = scheme;
            SplitAuthority(url.substr(marker + 3), parts);
            return parts;
        }
        parts.Proto = L"http";
    }
    if (url[0] == L'/') {
        parts.Proto = L"http";
        if (url.size() == 1 || url[1] != L'/')
            parts.Path = url;
        else
            SplitAuthority(url.substr(2), parts);
        return parts;
    }
    std::wstring head = LowerCase(url.substr(0, 7));
    if (head.starts_with(L"http:")) {
        parts.Proto = L"http";
        if (url.size() > 6 && url[6] != L'/')
            parts.Path = url.substr(5);
        else
            SplitAuthority(url.substr(std::min<size_t>(url.size(), 7)), parts);
    } else if (head == L"mailto:") {
        parts.Proto = L"mailto";
        SplitAuthority(url.substr(7), parts);
    } else {
        SplitAuthority(url, parts);
    }
    return parts;
}

int PosR(std::wstring_view sub, std::wstring_view s, int n) {
    if (n == 0 || sub.empty()) return 0;
    if (n > 0) {
        size_t at = std::wstring_view::npos;
        for (int found = 0; found < n; ++found) {
            at = s.find(sub, at == std::wstring_view::npos ? 0 : at + 1);
            if (at == std::wstring_view::npos) return static_cast<int>(s.size()) + 1;
        }
        return static_cast<int>(at) + 1;
    }
    size_t at = s.size();
    for (long long found = 0; found < -static_cast<long long>(n); ++found) {
        if (at == 0) return 0;
        at = s.rfind(sub, at - 1);
        if (at == std::wstring_view::npos) return 0;
    }
    return static_cast<int>(at) + 1;
}

std::wstring UrlOrigin(std::wstring_view url) {
    TUrlParts parts = ParseURL(url);
    if (parts.Host.empty()) return {};
    std::wstring scheme = parts.Proto.empty() ? L"http" : LowerCase(parts.Proto);
    std::wstring port = !parts.Port.empty() ? parts.Port : scheme == L"https" ? L"443" : L"80";
    return scheme + L"://" + LowerCase(parts.Host) + L":" + port;
}

std::wstring ExtractUrlDir(std::wstring_view path) {
    std::wstring_view head = path.substr(0, path.find(L'?'));
    size_t end = head.find_last_of(L"/:");
    return end == std::wstring_view::npos ? std::wstring() : std::wstring(head.substr(0, end + 1));
}

std::wstring ChangeExt(std::wstring_view name, std::wstring_view ext) {
    size_t dot = name.rfind(L'.');
    if (dot == std::wstring_view::npos) return std::wstring(name) + L"." + std::wstring(ext);
    return std::wstring(name.substr(0, dot + 1)) + std::wstring(ext);
}

bool HasControlCharacter(std::wstring_view text, bool allowTab) {
    for (wchar_t c : text)
        if ((c < 0x20 && !(allowTab && c == L'\t')) || c == 0x7F) return true;
    return false;
}

std::string EncodeTargetBytes(std::string_view bytes) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    // What a request target may carry as it is: the unreserved characters,
    // the delimiters of its parts and "%" of the escapes already made ("["
    // and "]" of an address in a proxy's absolute target).
    static constexpr std::string_view kPlain = "-._~!$&'()*+,;=:@/?%[]";
    std::string wire;
    for (unsigned char byte : bytes) {
        bool plain = (byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z') || (byte >= '0' && byte <= '9') ||
                     (byte != 0 && kPlain.find(static_cast<char>(byte)) != std::string_view::npos);
        if (plain) {
            wire += static_cast<char>(byte);
        } else {
            wire += '%';
            wire += kHex[byte >> 4];
            wire += kHex[byte & 15];
        }
    }
    return wire;
}

std::string EncodeRequestTarget(std::wstring_view target) { return EncodeTargetBytes(WideToUtf8(target)); }

std::wstring PercentDecode(std::wstring_view text) {
    auto hex = [](char c) -> int {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    };
    if (text.find(L'%') == std::wstring_view::npos) return std::wstring(text);
    std::string bytes = WideToUtf8(text);
    std::string decoded;
    for (size_t i = 0; i < bytes.size(); ++i) {
        if (bytes[i] == '%' && i + 2 < bytes.size() && hex(bytes[i + 1]) >= 0 && hex(bytes[i + 2]) >= 0) {
            decoded += static_cast<char>(hex(bytes[i + 1]) * 16 + hex(bytes[i + 2]));
            i += 2;
        } else {
            decoded += bytes[i];
        }
    }
    return Utf8ToWide(decoded);
}

std::wstring UrlDecode(std::wstring_view text) {
    std::wstring plain(text);
    std::replace(plain.begin(), plain.end(), L'+', L' ');
    return PercentDecode(plain);
}

}  // namespace kf
