#pragma once
// The string routines that turn the names in HTML and style sheets into
// local file names or absolute URLs.
#include <string>
#include <string_view>

namespace kf {

struct TSplitURL {
    std::wstring Protocol, User, Password, Host, Port, Path;
};

// Name is URL before its first "#", Dest the rest from the "#" on (empty when none).
void SplitAnchor(std::wstring_view url, std::wstring& name, std::wstring& dest);
// Rel against Base, which is taken as a folder; "../" never climbs above the host.
std::wstring JoinURL(std::wstring_view base, std::wstring_view rel);
bool IsAbsoluteURL(std::wstring_view url);
// The protocol in lower case.
std::wstring URLScheme(std::wstring_view url);
TSplitURL SplitURL(std::wstring_view url);
// %-escapes of UTF-8 bytes as the characters they encode (a character above
// U+FFFF as a surrogate pair); an escape that does not decode stays as written.
std::wstring DecodePercentEscapes(std::wstring_view text);
// A "file:" URL as a Windows path: a host becomes a UNC server, "|" a drive colon.
std::wstring URLToDosPath(std::wstring_view url);
// A rooted path ("/img/a.gif") below ServerRoot; drive and UNC paths as they are.
std::wstring URLToServerPath(std::wstring_view url, std::wstring_view serverRoot);
std::wstring JoinDosPath(std::wstring_view dir, std::wstring_view name);
// Path ("C:\docs\..\a.css") with "." and ".." resolved, when it names a
// file on one of the machine's own drives; else empty. A server's share (a
// UNC path, "\\?\UNC\"), a device name or a relative name is never taken:
// a document must not make the viewer open a connection to a host it names,
// which would offer the host the user's credentials.
std::wstring LocalDrivePath(std::wstring_view path);
// A "file:" URL with a host ("file://host/share/a.css"): a server's share,
// which URLToDosPath would turn into a relative name.
bool NamesFileServer(std::wstring_view url);

}  // namespace kf
