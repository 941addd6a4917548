#include "net/DigestAuth.h"

#include "engine/core/HexText.h"
#include "engine/core/Text.h"
#include "engine/core/TextDigest.h"
#include "net/NetHelpers.h"

#include <cstdio>

namespace kf {

namespace {

// A parameter's value: a quoted string (its backslash escapes undone) or, when
// UnquotedToo, the text up to the next comma.
std::wstring Parameter(std::wstring_view text, const std::wstring& name, bool unquotedToo) {
    size_t quoted = text.find(name + L"=\"");
    if (quoted != std::wstring_view::npos) {
        std::wstring value;
        for (size_t i = quoted + name.size() + 2; i < text.size() && text[i] != L'"'; ++i) {
            if (text[i] == L'\\' && i + 1 < text.size()) ++i;
            value += text[i];
        }
        return value;
    }
    if (!unquotedToo) return {};
    size_t plain = text.find(name + L"=");
    if (plain == std::wstring_view::npos) return {};
    size_t start = plain + name.size() + 1;
    size_t end = text.find(L',', start);
    return Trim(text.substr(start, end == std::wstring_view::npos ? end : end - start));
}

// Keeps Preferred out of a comma-separated list when it is the first item
// or the rest, else the first item.
void PickFromList(std::wstring& value, const wchar_t* preferred) {
    size_t comma = value.find(L',');
    if (comma == std::wstring::npos) return;
    std::wstring first = Trim(value.substr(0, comma));
    std::wstring rest = Trim(value.substr(comma + 1));
    value = (first == preferred || rest == preferred) ? preferred : first;
}

std::wstring Md5Hex(std::string_view bytes) {
    auto digest = Md5Digest(bytes);
    return HexText(digest.data(), digest.size(), true);
}

std::string Ansi(const std::wstring& text) { return WideToAnsi(text); }

// Name="Value" with the quotes and backslashes of Value escaped.
std::wstring Quoted(const wchar_t* name, const std::wstring& value) {
    std::wstring text = std::wstring(name) + L"=\"";
    for (wchar_t c : value) {
        if (c == L'"' || c == L'\\') text += L'\\';
        text += c;
    }
    return text + L"\"";
}

}  // namespace

void ParseDigestChallenge(std::wstring_view text, TAuthDigestResponseInfo& info) {
    info = TAuthDigestResponseInfo{};
    info.Realm = Parameter(text, L"realm", false);
    info.Domain = Parameter(text, L"domain", false);
    info.Nonce = Parameter(text, L"nonce", false);
    info.Opaque = Parameter(text, L"opaque", false);
    info.Stale = SameTextAscii(Parameter(text, L"stale", true), L"true");
    info.Algorithm = Parameter(text, L"algorithm", true);
    info.Qop = Parameter(text, L"qop", true);
}

bool SelectDigestOptions(TAuthDigestResponseInfo& info) {
    PickFromList(info.Algorithm, L"MD5");
    PickFromList(info.Qop, L"auth");
    bool knownAlgorithm = info.Algorithm.empty() || info.Algorithm == L"MD5" || info.Algorithm == L"MD5-sess";
    return !info.Realm.empty() && knownAlgorithm && (info.Qop.empty() || info.Qop == L"auth");
}

std::wstring BuildDigestResponse(const std::wstring& user, const std::wstring& password, const std::wstring& method,
                                 const TAuthDigestResponseInfo& info, const std::wstring& entityHash,
                                 const std::wstring& uri) {
    wchar_t nc[16] = L"", cnonce[16] = L"";
    if (!info.Qop.empty()) {
        swprintf(nc, 16, L"%08X", static_cast<unsigned>(info.Nc));
        swprintf(cnonce, 16, L"%08X", RandomBelow(0x80000000u));
    }
    std::string ha1 = Ansi(user + L":" + info.Realm + L":" + password);
    auto ha1Digest = Md5Digest(ha1);
    std::wstring ha1Hex = HexText(ha1Digest.data(), ha1Digest.size(), true);
    if (info.Algorithm == L"MD5-sess")
        ha1Hex = Md5Hex(std::string(ha1Digest.begin(), ha1Digest.end()) + Ansi(L":" + info.Nonce + L":" + cnonce));
    std::wstring ha2Text = method + L":" + uri;
    if (info.Qop == L"auth-int") ha2Text += L":" + entityHash;
    std::wstring middle = info.Nonce + L":";
    if (!info.Qop.empty()) middle += std::wstring(nc) + L":" + cnonce + L":" + info.Qop + L":";
    std::wstring response = Md5Hex(Ansi(ha1Hex + L":" + middle + Md5Hex(Ansi(ha2Text))));
    std::wstring value = Quoted(L"username", user) + L"," + Quoted(L"realm", info.Realm) + L"," +
                         Quoted(L"nonce", info.Nonce) + L"," + Quoted(L"uri", uri) + L"," +
                         Quoted(L"response", response);
    if (!info.Opaque.empty()) value += L"," + Quoted(L"opaque", info.Opaque);
    if (info.Algorithm == L"MD5-sess") value += L",algorithm=MD5-sess";
    if (!info.Qop.empty()) value += L",qop=" + info.Qop + L",nc=" + nc + L"," + Quoted(L"cnonce", cnonce);
    return value;
}

}  // namespace kf
