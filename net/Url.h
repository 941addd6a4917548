#pragma once
// URL and text helpers of the HTTP client: splitting a URL into its parts
// (resolving "./" and "../" against a previous path), the directory part of
// a URL path, file extensions, and the checks and encoding that keep
// a request line and its header values one line each.
#include <string>
#include <string_view>

namespace kf {

struct TUrlParts {
    std::wstring Proto, User, Pass, Host, Port, Path;
};

// Parts of Url; a URL beginning with "./" or "../" resolves against
// PreviousPath. An empty scheme is left to the caller to default.
TUrlParts ParseURL(std::wstring_view url, std::wstring_view previousPath = {});

// The 1-based position of an occurrence of Sub in S: with N below 0 the
// |N|-th from the end (0 when there are fewer), with N above 0 the N-th from
// the start (beyond the length of S when there are fewer); 0 for N = 0 or
// an empty Sub.
int PosR(std::wstring_view sub, std::wstring_view s, int n = -1);

// The origin a URL names: scheme, host (both lower-cased) and port (the
// scheme's own when none is given), as "scheme://host:port"; empty for a
// URL without a host.
std::wstring UrlOrigin(std::wstring_view url);

// Path up to and including the last "/" or ":" before any "?"; empty when none.
std::wstring ExtractUrlDir(std::wstring_view path);

// Name with the text after its last "." replaced by Ext, or "." + Ext appended.
std::wstring ChangeExt(std::wstring_view name, std::wstring_view ext);

// Text with its %-escapes decoded as UTF-8 (an escape that is no pair of
// hex digits stays as it is); UrlDecode also reads "+" as a blank, as a
// query does.
std::wstring PercentDecode(std::wstring_view text);
std::wstring UrlDecode(std::wstring_view text);

// A character that must not reach a request line or a header value: CR, LF
// and the other control characters (a tab is allowed in values).
bool HasControlCharacter(std::wstring_view text, bool allowTab);
// A request target as it goes on the wire: every byte a target may not
// carry (blanks, control characters, quotes, bytes of 0x80 and above...)
// percent-encoded, the rest unchanged. The text form encodes the UTF-8 of
// Target; the byte form takes bytes as a server sent them.
std::string EncodeTargetBytes(std::string_view bytes);
std::string EncodeRequestTarget(std::wstring_view target);

}  // namespace kf
