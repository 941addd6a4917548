#include "html/UrlResolution.h"

#include <algorithm>
#include <cwctype>
#include <optional>
#include <vector>

#include "engine/core/Text.h"
#include "html/HtmlUnicode.h"

namespace kf {
namespace {

constexpr size_t npos = std::wstring::npos;

int HexDigit(wchar_t c) {
    if (c >= L'0' && c <= L'9') return c - L'0';
    if (c >= L'A' && c <= L'F') return c - L'A' + 10;
    if (c >= L'a' && c <= L'f') return c - L'a' + 10;
    return -1;
}

// The byte of the escape "%XX" at Pos.
std::optional<uint8_t> EscapedByte(std::wstring_view text, size_t pos) {
    if (pos + 3 > text.size() || text[pos] != L'%') return std::nullopt;
    int high = HexDigit(text[pos + 1]), low = HexDigit(text[pos + 2]);
    if (high < 0 || low < 0) return std::nullopt;
    return static_cast<uint8_t>(high << 4 | low);
}

// The character whose UTF-8 bytes are escaped from Pos on, in Decoded (empty
// when they are no character); Read is the number of escapes read either way.
void DecodeEscapedChar(std::wstring_view text, size_t pos, std::wstring& decoded, size_t& read) {
    decoded.clear();
    read = 0;
    std::optional<uint8_t> lead = EscapedByte(text, pos);
    if (!lead) return;
    int length = Utf8SequenceLength(*lead);
    char32_t value = Utf8LeadBits(*lead, length);
    bool valid = length != 0;
    for (read = 1; valid && read < static_cast<size_t>(length); ++read) {
        std::optional<uint8_t> next = EscapedByte(text, pos + 3 * read);
        if (!next) break;
        valid = IsUtf8Continuation(*next);
        value = value << 6 | (*next & 0x3F);
    }
    if (valid && read == static_cast<size_t>(length) && IsWellFormedUtf8(value, length)) AppendCodePoint(decoded, value);
}

std::wstring BeforeQuery(std::wstring_view url) { return std::wstring(url.substr(0, url.find(L'?'))); }

// The user part and the host and port of an authority.
void SplitAuthority(std::wstring_view authority, TSplitURL& parts) {
    size_t colon = authority.rfind(L':'), at = authority.rfind(L'@');
    std::wstring_view user;
    if (colon == npos && at == npos) {
        parts.Host = authority;
    } else if (colon != npos && (at == npos || colon > at)) {
        parts.Port = authority.substr(colon + 1);
        size_t hostStart = at == npos ? 0 : at + 1;
        parts.Host = authority.substr(hostStart, colon - hostStart);
        if (at != npos) user = authority.substr(0, at);
    } else {
        parts.Host = authority.substr(at + 1);
        user = authority.substr(0, at);
    }
    size_t split = user.find(L':');
    parts.User = user.substr(0, split);
    if (split != npos) parts.Password = user.substr(split + 1);
}

// The index of the "/" that ends the root of Base ("http://h/" or
// "file:///C:/"), appending a "/" to Base where it needs one.
size_t RootEnd(std::wstring& base) {
    size_t root = npos;
    if (base.starts_with(L"file:///")) {
        root = base.find(L'/', 8);
    } else if (size_t scheme = base.find(L"://"); scheme != npos) {
        root = base.find(L'/', scheme + 3);
    } else {
        root = base.find(L'/');
    }
    if (!base.ends_with(L'/')) base += L'/';
    // A host without a folder has its root at the "/" just appended.
    return root == npos ? base.size() - 1 : root;
}

// Removes "seg/../" pairs after the root and "../" that would climb above it,
// then every "/./".
void RemoveDotSegments(std::wstring& url, size_t root) {
    for (size_t dots = url.find(L"/../"); dots != npos; dots = url.find(L"/../")) {
        if (dots <= root) {
            url.erase(dots + 1, 3);
            continue;
        }
        size_t segment = url.rfind(L'/', dots - 1);
        if (segment == npos) break;
        url.erase(segment + 1, dots + 4 - (segment + 1));
    }
    for (size_t dot = url.find(L"/./"); dot != npos; dot = url.find(L"/./")) url.erase(dot, 2);
}

}  // namespace

void SplitAnchor(std::wstring_view url, std::wstring& name, std::wstring& dest) {
    size_t hash = url.find(L'#');
    name = url.substr(0, hash);
    dest = hash == npos ? std::wstring() : std::wstring(url.substr(hash));
}

std::wstring JoinDosPath(std::wstring_view dir, std::wstring_view name) {
    std::wstring path(dir);
    bool nameRooted = name.starts_with(L'\\');
    if (!path.empty() && path.ends_with(L'\\')) {
        if (nameRooted) path.pop_back();
    } else if (!nameRooted) {
        path += L'\\';
    }
    return path + std::wstring(name);
}

std::wstring DecodePercentEscapes(std::wstring_view text) {
    std::wstring result(text);
    std::wstring decoded;
    size_t read = 0;
    for (size_t i = result.find(L'%'); i != npos && i + 2 < result.size();) {
        if (result[i] != L'%') {
            ++i;
            continue;
        }
        DecodeEscapedChar(result, i, decoded, read);
        if (decoded.empty()) {
            i += read == 0 ? 1 : read * 3;
            continue;
        }
        result.replace(i, read * 3, decoded);
        i += decoded.size();
    }
    return result;
}

std::wstring URLToDosPath(std::wstring_view url) {
    std::wstring path = DecodePercentEscapes(url);
    if (path.find(L'/') == npos) return path;
    if (size_t file = LowerCase(path).find(L"file:/"); file != npos) {
        size_t slashes = 0;
        while (file + 5 + slashes < path.size() && path[file + 5 + slashes] == L'/' && slashes < 3) ++slashes;
        // file://server/share names a server; file://C:/ and file:///C:/ a drive.
        bool drive = file + 8 < path.size() && std::iswalpha(path[file + 7]) &&
                     (path[file + 8] == L':' || path[file + 8] == L'|');
        bool server = slashes == 2 && !drive;
        path.replace(file, 5 + slashes, server ? L"//" : L"");
    }
    std::ranges::replace(path, L'|', L':');
    std::ranges::replace(path, L'/', L'\\');
    return path;
}

std::wstring URLToServerPath(std::wstring_view url, std::wstring_view serverRoot) {
    std::wstring path = Trim(URLToDosPath(url));
    bool rooted = path.starts_with(L'\\') && !path.starts_with(L"\\\\") && !(path.size() > 1 && path[1] == L':');
    if (!serverRoot.empty() && rooted) return JoinDosPath(serverRoot, path);
    return path;
}

TSplitURL SplitURL(std::wstring_view url) {
    TSplitURL parts;
    if (url.empty()) return parts;
    std::wstring_view rest = url;
    if (size_t scheme = url.find(L"://"); scheme != npos) {
        parts.Protocol = url.substr(0, scheme);
        rest = url.substr(scheme + 3);
    } else if (url.starts_with(L'/')) {
        parts.Protocol = L"http";
        if (url.size() < 2 || url[1] != L'/') {
            parts.Path = url;
            return parts;
        }
        rest = url.substr(2);
    } else if (StartsWithText(url, L"http:")) {
        parts.Protocol = L"http";
        if (url.size() >= 7 && url[6] != L'/') {
            parts.Path = url.substr(5);
            return parts;
        }
    } else if (StartsWithText(url, L"mailto:") || StartsWithText(url, L"data:")) {
        parts.Protocol = StartsWithText(url, L"mailto:") ? L"mailto" : L"data";
        rest = url.substr(url.find(L':') + 1);
    }
    size_t slash = rest.find(L'/');
    if (slash != npos) parts.Path = rest.substr(slash);
    SplitAuthority(rest.substr(0, slash), parts);
    return parts;
}

std::wstring URLScheme(std::wstring_view url) { return LowerCase(SplitURL(BeforeQuery(url)).Protocol); }

bool IsAbsoluteURL(std::wstring_view url) {
    std::wstring s = BeforeQuery(url);
    size_t scheme = s.find(L"://");
    if (scheme != npos && s.find(L'/') == scheme + 1) return true;
    return StartsWithText(s, L"mailto:") || StartsWithText(s, L"data:");
}

std::wstring JoinURL(std::wstring_view base, std::wstring_view rel) {
    std::wstring result = Trim(base);
    std::wstring protocol = URLScheme(result);
    size_t root = RootEnd(result);
    std::wstring relative = Trim(rel);
    if (relative.starts_with(L"//"))
        result = (protocol == L"file" ? L"file:///" : protocol + L":") + relative;
    else if (relative.starts_with(L'/'))
        result = result.substr(0, root + 1) + relative.substr(1);
    else
        result += relative;
    RemoveDotSegments(result, root);
    return result;
}

namespace {

// A drive path as its parts ("C:", "docs", "a.css"), "." and ".." resolved
// (a ".." at the drive's root stays there, as the system reads it); nothing
// for any other kind of name.
std::optional<std::vector<std::wstring>> DrivePathParts(std::wstring_view path) {
    if (path.size() < 3 || !std::iswalpha(path[0]) || path[1] != L':' || (path[2] != L'\\' && path[2] != L'/'))
        return std::nullopt;
    std::vector<std::wstring> parts{std::wstring(path.substr(0, 2))};
    size_t at = 3;
    while (at <= path.size()) {
        const size_t end = std::min(path.find_first_of(L"\\/", at), path.size());
        const std::wstring_view part = path.substr(at, end - at);
        if (part == L"..") {
            if (parts.size() > 1) parts.pop_back();
        } else if (!part.empty() && part != L".") {
            parts.emplace_back(part);
        }
        at = end + 1;
    }
    return parts;
}

}  // namespace

std::wstring LocalDrivePath(std::wstring_view path) {
    // The long-name prefix before a drive still names the drive.
    if ((path.starts_with(L"\\\\?\\") || path.starts_with(L"//?/")) && path.size() > 5 && path[5] == L':')
        path.remove_prefix(4);
    const auto parts = DrivePathParts(path);
    if (!parts || parts->size() == 1) return {};
    std::wstring local = (*parts)[0];
    for (size_t i = 1; i < parts->size(); ++i) local += L"\\" + (*parts)[i];
    return local;
}

bool NamesFileServer(std::wstring_view url) {
    const std::wstring name = Trim(url);
    if (name.size() < 7 || !SameText(name.substr(0, 7), L"file://")) return false;
    const std::wstring_view rest = std::wstring_view(name).substr(7);
    const std::wstring_view host = rest.substr(0, rest.find_first_of(L"/\\"));
    const bool drive = host.size() == 2 && std::iswalpha(host[0]) && (host[1] == L':' || host[1] == L'|');
    return !host.empty() && !drive;
}

}  // namespace kf
