// The parser's head elements: TITLE, BASE, META (which may switch the
// character set of what follows), LINK and STYLE (style sheets read into the
// document's style list), BGSOUND, SCRIPT and OBJECT with its PARAMs.
#include <algorithm>
#include <utility>

#include "engine/core/Text.h"
#include "html/LocalFiles.h"
#include "html/PanelObj.h"
#include "html/ReadHTML.h"
#include "html/ReadHTMLSets.h"
#include "html/StylePars.h"
#include "html/StyleValues.h"
#include "html/UrlResolution.h"

namespace kf {
namespace {

// Sets a flag for the life of a scope.
class TFlagScope {
public:
    explicit TFlagScope(bool& flag) : flag_(flag) { flag_ = true; }
    ~TFlagScope() { flag_ = false; }
    TFlagScope(const TFlagScope&) = delete;
    TFlagScope& operator=(const TFlagScope&) = delete;

private:
    bool& flag_;
};

std::wstring AttributeText(const TAttributeList& attributes, Symbol symbol) {
    const TAttribute* attribute = attributes.Find(symbol);
    return attribute ? attribute->Text : std::wstring();
}

// Sheets that import each other in a ring, or without end, stop here; a
// page reads at most kMaxLinkedSheets sheets, each of at most kMaxSheetBytes.
constexpr int kMaxImportDepth = 8;
constexpr int kMaxLinkedSheets = 64;
constexpr uint64_t kMaxSheetBytes = 4 * 1024 * 1024;

bool IsRootedPath(const std::wstring& path) {
    return path.starts_with(L"\\\\") || (path.size() > 2 && path[1] == L':' && path[2] == L'\\');
}

std::wstring FolderOf(const std::wstring& fileName) {
    const size_t slash = fileName.find_last_of(L"\\/");
    return slash == std::wstring::npos ? std::wstring() : fileName.substr(0, slash + 1);
}

}  // namespace

// The title is the raw text range; GetTitle decodes it.
void THtmlParser::DoTitle() {
    TitleStart = TitleEnd = SourcePosition;
    Next();
    while (Sy == TextSy) {
        TitleEnd = SourcePosition;
        Next();
    }
}

void THtmlParser::DoBase() {
    for (const TAttribute& attribute : Attributes.Items()) {
        if (attribute.Sym == HrefSy) Base = attribute.Text;
        if (attribute.Sym == TargetSy) BaseTarget = attribute.Text;
    }
    Next();
}

void THtmlParser::DoMeta() {
    std::wstring httpEq = AttributeText(Attributes, HttpEquivSy);
    const std::wstring name = AttributeText(Attributes, NameSy);
    std::wstring content = AttributeText(Attributes, ContentSy);
    if (!Attributes.Find(ContentSy) && Attributes.Find(CharsetSy)) {
        httpEq = L"content-type";
        content = AttributeText(Attributes, CharsetSy);
    }
    if (SameText(httpEq, L"content-type")) SetCharsetFromName(Top(), content);
    if (Events.Meta) Events.Meta(httpEq, name, content);
    Next();
}

// A MEDIA that names neither screen nor all ends the reading of the
// attributes and loads no sheet; the link event still gets what was read.
THtmlParser::TLinkTag THtmlParser::ReadLinkTag(const TAttributeList& attributes) {
    TLinkTag link;
    for (const TAttribute& attribute : attributes.Items()) {
        if (attribute.Sym == HrefSy) link.Href = attribute.Text;
        if (attribute.Sym == RelSy) {
            link.Rel = attribute.Text;
            link.StyleSheet = SameText(link.Rel, L"stylesheet");
        }
        if (attribute.Sym == RevSy) link.Rev = attribute.Text;
        if (attribute.Sym == MediaSy && !MediaForScreen(attribute.Text)) {
            link.StyleSheet = false;
            break;
        }
    }
    link.StyleSheet = link.StyleSheet && !link.Href.empty();
    return link;
}

// A sheet read when the body started is passed over.
void THtmlParser::DoLink() {
    const TLinkTag link = ReadLinkTag(Attributes);
    if (link.StyleSheet && !StyleElementRead(TagIndex)) ReadLinkedSheet(link.Href, DocumentFolder(), 0);
    if (Events.Link) Events.Link(link.Rel, link.Rev, link.Href);
    Next();
}

// The raw text from after a STYLE or SCRIPT tag up to EndTag ("</style"),
// whatever follows it up to '>', line ends as CR LF; the end tag is consumed.
std::wstring THtmlParser::ReadRawBody(std::wstring_view endTag, bool atContent) {
    std::wstring text;
    {
        TFlagScope textMode(TextMode);
        if (!atContent) GetCh();
        while (Ch != 0) {
            if (Ch == L'\r') {
                text += L"\r\n";
                GetCh();
            } else if (Ch == L'<') {
                std::wstring tag(1, Ch);
                for (GetCh(); Ch == L'/' || IsAsciiLetter(Ch); GetCh()) tag += Ch;
                if (SameText(tag, endTag)) break;
                text += tag;
            } else {
                text += Ch;
                GetCh();
            }
        }
        while (Ch != 0 && Ch != L'>') GetCh();
    }
    if (Ch == L'>') GetCh();
    return text;
}

std::wstring THtmlParser::DocumentFolder() const {
    if (!Base.empty() && !SameText(Base, L"DosPath")) return URLToDosPath(Base);
    return FolderOf(Main->Name());
}

// The application's stream comes first; else the file the address names:
// a file: URL or a rooted path as it stands, any other path from Folder,
// read when it is on one of the machine's drives. Sheets on the web or on a
// server's share are not read.
void THtmlParser::ReadLinkedSheet(std::wstring href, const std::wstring& folder, int depth) {
    if (depth > kMaxImportDepth || ++SheetsRead > kMaxLinkedSheets) return;
    std::string bytes;
    bool found = Events.StreamRequest && Events.StreamRequest(href, bytes);
    if (!found) {
        if ((IsAbsoluteURL(href) && URLScheme(href) != L"file") || NamesFileServer(href)) return;
        const std::wstring path = Trim(URLToDosPath(href));
        href = LocalDrivePath(IsRootedPath(path) || folder.empty() ? path : JoinDosPath(folder, path));
        found = ReadLocalFile(href, bytes, kMaxSheetBytes) == TLocalRead::Read;
    }
    if (!found) return;
    TBuffer sheet(std::move(bytes), href);
    ReadStyleSheet(sheet, FolderOf(href), true, FolderOf(href), depth);
}

// A sheet that ends inside a comment keeps the rules before it.
void THtmlParser::ReadStyleSheet(TBuffer& sheet, const std::wstring& linkPath, bool linked,
                                 const std::wstring& folder, int depth) {
    wchar_t end = 0;
    auto import = [&](const std::wstring& address) { ReadLinkedSheet(address, folder, depth + 1); };
    try {
        ParseStyleTag(Document->Styles, end, sheet, linkPath, linked, UseQuirksMode, import);
    } catch (const EParseError&) {
    }
}

// The caller's Next reads what follows the end tag. A sheet read when the
// body started, or one for other media than the screen, is passed over.
void THtmlParser::DoStyle() {
    const int at = TagIndex;
    const bool forScreen = MediaForScreen(AttributeText(Attributes, MediaSy));
    const std::wstring text = ReadRawBody(L"</style");
    if (forScreen && !StyleElementRead(at)) ReadSheetText(text);
}

bool THtmlParser::StyleElementRead(int position) {
    const auto known = std::lower_bound(StyleElements.begin(), StyleElements.end(), position,
                                        [](const TStyleElement& e, int at) { return e.Position < at; });
    return known != StyleElements.end() && known->Position == position && std::exchange(known->Read, true);
}

void THtmlParser::ReadLateSheets() {
    for (TStyleElement& element : StyleElements) {
        if (std::exchange(element.Read, true)) continue;
        if (element.Href.empty()) ReadSheetText(element.Text);
        else ReadLinkedSheet(element.Href, DocumentFolder(), 0);
    }
}

void THtmlParser::ReadSheetText(const std::wstring& text) {
    TBuffer sheet(std::wstring_view(text), L"style");
    ReadStyleSheet(sheet, L"", false, DocumentFolder(), 0);
}

void THtmlParser::DoSound() {
    if (const TAttribute* src = Attributes.Find(SrcSy); src && Events.Sound) {
        const TAttribute* loop = Attributes.Find(LoopSy);
        Events.Sound(src->Text, loop ? loop->IntValue : 1);
    }
    Next();
}

// A script ends at the first "</script", whatever follows it.
void THtmlParser::DoScript() {
    const std::wstring script = ReadRawBody(L"</script");
    if (Events.Script) {
        const TAttribute* type = Attributes.Find(TypeSy);
        Events.Script(AttributeText(Attributes, NameSy), type ? type->Text : AttributeText(Attributes, LanguageSy),
                      AttributeText(Attributes, SrcSy), script);
    }
}

// With a panel the object's fallback content is skipped; without one it
// is shown.
void THtmlParser::DoObject() {
    if (!Events.ObjectTag) {
        Next();
        return;
    }
    const TAttributeList object = Attributes;
    const int objectIndex = TagIndex;
    EnsureSection();
    PushFrame(ObjectSy);
    auto panel = std::make_unique<TPanelObj>(*Document, true, object, TopPtr(), objectIndex);
    panel->Kind = ObjectSy;
    std::vector<std::wstring> params;
    do {
        SkipWhiteSpace();
        Next();
        if (const TAttribute* name = Attributes.Find(NameSy); Sy == ParamSy && name) {
            const TAttribute* value = Attributes.Find(ValueSy);
            params.push_back(value ? name->Text + L"=" + value->Text : name->Text);
        }
    } while (Sy == ParamSy);
    const bool wantPanel = Events.ObjectTag(object.NameValueList(), params, *panel);
    PopTag(L"object");
    if (!wantPanel) {
        std::erase(Document->Panels, panel.get());
        return;
    }
    EnsureSection();
    Section->AddPanel(std::move(panel));
    while (Sy != EofSy && Sy != ObjectEndSy) Next();
}

}  // namespace kf
