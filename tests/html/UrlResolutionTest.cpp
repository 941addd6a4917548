#include <gtest/gtest.h>

#include "html/UrlResolution.h"

using namespace kf;

TEST(UrlResolution, SplitAnchor) {
    const struct {
        const wchar_t *url, *name, *dest;
    } cases[] = {
        {L"a.htm#top#x", L"a.htm", L"#top#x"},
        {L"a.htm", L"a.htm", L""},
        {L"#top", L"", L"#top"},
    };
    for (const auto& c : cases) {
        std::wstring name, dest;
        SplitAnchor(c.url, name, dest);
        EXPECT_EQ(name, c.name);
        EXPECT_EQ(dest, c.dest);
    }
}

TEST(UrlResolution, DecodePercentEscapes) {
    const struct {
        const wchar_t *text, *decoded;
    } cases[] = {
        {L"%C3%A9%41", L"\u00E9A"},
        {L"100%25", L"100%"},
        {L"%G1 and %4", L"%G1 and %4"},
        {L"%F0%9F%98%80!", L"\U0001F600!"},
        {L"%E2%82%AC", L"\u20AC"},
        {L"%C3%41%42", L"%C3%41B"},  // the escapes read for a bad sequence stay as written
        {L"%C3", L"%C3"},
        {L"%80%41", L"%80A"},
        {L"%C0%AF", L"%C0%AF"},  // an overlong "/" is no slash
        {L"a%2", L"a%2"},
    };
    for (const auto& c : cases) EXPECT_EQ(DecodePercentEscapes(c.text), c.decoded) << c.text;
}

TEST(UrlResolution, DosAndServerPaths) {
    const struct {
        const wchar_t *url, *path;
    } dosCases[] = {
        {L"file:///C|/docs/a%20b.htm", L"C:\\docs\\a b.htm"},
        {L"file://server/share/x.htm", L"\\\\server\\share\\x.htm"},
        {L"FILE://C:/x.htm", L"C:\\x.htm"},
        {L"file:/C:/x.htm", L"C:\\x.htm"},
        {L"docs/a.htm", L"docs\\a.htm"},
        {L"a%20b|c.htm", L"a b|c.htm"},  // no "/": only decoded
    };
    for (const auto& c : dosCases) EXPECT_EQ(URLToDosPath(c.url), c.path) << c.url;

    const struct {
        const wchar_t *url, *root, *path;
    } serverCases[] = {
        {L"/img/a.gif", L"D:\\site", L"D:\\site\\img\\a.gif"},
        {L" /img/a.gif ", L"D:\\site\\", L"D:\\site\\img\\a.gif"},
        {L"C:/img/a.gif", L"D:\\site", L"C:\\img\\a.gif"},
        {L"file://srv/img/a.gif", L"D:\\site", L"\\\\srv\\img\\a.gif"},
        {L"img/a.gif", L"D:\\site", L"img\\a.gif"},
        {L"/img/a.gif", L"", L"\\img\\a.gif"},
    };
    for (const auto& c : serverCases) EXPECT_EQ(URLToServerPath(c.url, c.root), c.path) << c.url;
}

TEST(UrlResolution, JoinDosPath) {
    const struct {
        const wchar_t *dir, *name, *path;
    } cases[] = {
        {L"C:\\docs\\", L"\\a.htm", L"C:\\docs\\a.htm"},
        {L"C:\\docs", L"a.htm", L"C:\\docs\\a.htm"},
        {L"C:\\docs\\", L"a.htm", L"C:\\docs\\a.htm"},
        {L"C:\\docs", L"\\a.htm", L"C:\\docs\\a.htm"},
        {L"", L"a.htm", L"\\a.htm"},
    };
    for (const auto& c : cases) EXPECT_EQ(JoinDosPath(c.dir, c.name), c.path);
}

// A file on one of the machine's drives, above the document's folder too;
// never a server's share, a device or a relative name.
TEST(UrlResolution, LocalDrivePath) {
    const struct {
        const wchar_t *path, *local;
    } cases[] = {
        {L"C:\\docs\\css\\a.css", L"C:\\docs\\css\\a.css"},
        {L"c:/DOCS/./css//a.css", L"c:\\DOCS\\css\\a.css"},
        {L"C:\\docs\\sub\\..\\..\\a.css", L"C:\\a.css"},
        {L"C:\\..\\..\\a.css", L"C:\\a.css"},
        {L"\\\\?\\D:\\root\\a.gif", L"D:\\root\\a.gif"},
        {L"C:\\", L""},
        {L"\\\\host\\share\\a.css", L""},
        {L"//host/share/a.css", L""},
        {L"\\\\?\\UNC\\host\\share\\a.css", L""},
        {L"\\\\.\\pipe\\a", L""},
        {L"docs\\a.css", L""},
        {L"\\docs\\a.css", L""},
    };
    for (const auto& c : cases) EXPECT_EQ(LocalDrivePath(c.path), c.local) << c.path;
    for (const wchar_t* url : {L"file://host/share/a.css", L" FILE://host", L"file://localhost/a.css"})
        EXPECT_TRUE(NamesFileServer(url)) << url;
    for (const wchar_t* url : {L"file:///C:/a.css", L"file://C:/a.css", L"file://c|/a.css", L"a.css", L"//host/a"})
        EXPECT_FALSE(NamesFileServer(url)) << url;
}

TEST(UrlResolution, SplitURLAndScheme) {
    TSplitURL parts = SplitURL(L"HTTP://me:pw@host:8080/dir/a.htm?q");
    EXPECT_EQ(parts.Protocol, L"HTTP");
    EXPECT_EQ(parts.User, L"me");
    EXPECT_EQ(parts.Password, L"pw");
    EXPECT_EQ(parts.Host, L"host");
    EXPECT_EQ(parts.Port, L"8080");
    EXPECT_EQ(parts.Path, L"/dir/a.htm?q");
    parts = SplitURL(L"ftp://me@host");
    EXPECT_EQ(parts.User, L"me");
    EXPECT_EQ(parts.Host, L"host");
    EXPECT_EQ(parts.Path, L"");
    EXPECT_EQ(SplitURL(L"/dir/a.htm").Path, L"/dir/a.htm");
    EXPECT_EQ(SplitURL(L"/dir/a.htm").Protocol, L"http");

    const struct {
        const wchar_t *url, *scheme;
    } schemes[] = {
        {L"HTTP://h/x", L"http"}, {L"Mailto:a@b", L"mailto"}, {L"x.htm?u=http://h", L""}, {L"", L""},
    };
    for (const auto& c : schemes) EXPECT_EQ(URLScheme(c.url), c.scheme) << c.url;
}

TEST(UrlResolution, IsAbsoluteURL) {
    const struct {
        const wchar_t* url;
        bool absolute;
    } cases[] = {
        {L"HTTPS://h/x", true},   {L"Data:image/png;base64,AA", true}, {L"mailto:a@b", true},
        {L"dir/a://b", false},    {L"a.htm?next=http://h", false},     {L"/x.css", false},
    };
    for (const auto& c : cases) EXPECT_EQ(IsAbsoluteURL(c.url), c.absolute) << c.url;
}

TEST(UrlResolution, JoinURL) {
    const struct {
        const wchar_t *base, *rel, *url;
    } cases[] = {
        {L"http://h/dir/", L"../x.css", L"http://h/x.css"},
        {L"http://h/dir", L"/y.css", L"http://h/y.css"},
        {L"http://h/", L"../z", L"http://h/z"},
        {L"http://h/a/b/", L"../../../c/./d.css", L"http://h/c/d.css"},
        {L" http://h/dir/ ", L" e.css ", L"http://h/dir/e.css"},
        {L"http://h", L"/y.css", L"http://h/y.css"},  // a host without a folder
        {L"http://h/dir/", L"//cdn/f.css", L"http://cdn/f.css"},
        {L"file:///C:/docs/", L"../s.css", L"file:///C:/s.css"},
        {L"file:///C:/docs/", L"/s.css", L"file:///C:/s.css"},
        {L"css", L"a.css", L"css/a.css"},
    };
    for (const auto& c : cases) EXPECT_EQ(JoinURL(c.base, c.rel), c.url) << c.base << L" + " << c.rel;
}
