#include "dialogs/PageHtml.h"

#include <windows.h>

#include <mmsystem.h>
#include <shellapi.h>

#include <array>
#include <cwctype>

#include "dialogs/PageForm.h"
#include "dialogs/PagePreparation.h"
#include "dialogs/PageTexts.h"
#include "engine/core/EngineError.h"
#include "engine/core/PathText.h"
#include "engine/core/Text.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/LongPath.h"
#include "html/HtmlViewer.h"
#include "html/UrlResolution.h"

namespace kf {

namespace {

// File types that run code when the shell opens them.
constexpr std::array<std::wstring_view, 28> kProgramTypes = {
    L"EXE", L"COM", L"BAT", L"CMD", L"PIF", L"SCR", L"MSI", L"MSP", L"MST", L"VBS",
    L"VBE", L"JS",  L"JSE", L"WSF", L"WSH", L"PS1", L"HTA", L"CPL", L"LNK", L"REG",
    L"JAR", L"INF", L"SCF", L"URL", L"MSC", L"APPLICATION", L"GADGET", L"APPREF-MS"};

bool IsProgramType(const std::wstring& file) {
    std::wstring type = UpperCase(ExtractFileExtNoDot(file));
    for (std::wstring_view program : kProgramTypes)
        if (type == program) return true;
    return false;
}

class TRealLinkActions : public ILinkActions {
public:
    void PlayWave(const std::wstring& file) override { sndPlaySoundW(file.c_str(), SND_ASYNC | SND_NODEFAULT); }
    void OpenWithShell(const std::wstring& address) override {
        ShellExecuteW(nullptr, L"open", address.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
    }
};

TRealLinkActions realActions;
ILinkActions* linkActions = &realActions;

int HexValue(wchar_t c) { return std::iswdigit(c) ? c - L'0' : (c | 0x20) - L'a' + 10; }

// The face the system draws Font in: the font's own name, or the one it
// stands in for a face the machine lacks.
std::wstring DrawnFace(const TFont& font) {
    std::wstring face = font.Name();
    HDC screen = GetDC(nullptr);
    if (!screen) return face;
    HGDIOBJ previous = SelectObject(screen, font.Handle());
    wchar_t name[LF_FACESIZE] = {};
    if (GetTextFaceW(screen, LF_FACESIZE, name) > 0) face = name;
    SelectObject(screen, previous);
    ReleaseDC(nullptr, screen);
    return face;
}

// A note in place of the document, in the face and size of the page's own
// texts and wrapped to the viewer's width: as a plain-text document it came
// in a typewriter face, on one line cut at the viewer's edge.
void ShowNote(const TPoolTemplate& page, THtmlViewer& viewer, const std::wstring& text) {
    viewer.LoadStringDocument(L"<p style=\"font-family: '" + MarkupText(DrawnFace(page.Font())) +
                                  L"'; font-size: " + IntToText(page.Font().Size()) + L"pt\">" + MarkupText(text) +
                                  L"</p>",
                              L"");
}

void LoadPreview(const TPoolTemplate& page, THtmlViewer& viewer, const std::wstring& file) {
    if (!viewer.LoadFromFile(file)) ShowNote(page, viewer, viewer.LoadError());
}

}  // namespace

void PrepareHtmlViewer(TPoolTemplate& page, THtmlViewer& viewer) {
    if (IsCharsetOverridden()) viewer.SetCharSet(CharsetOverrideValue());
    viewer.OnMetaRefresh = TMetaRefreshEvent::Bind<&TPoolTemplate::htmlLite1MetaRefresh>(&page);
    viewer.OnHotSpotClick = THotSpotClickEvent::Bind<&TPoolTemplate::htmlLite1HotSpotClick>(&page);
    if (viewer.Tag() != 1) return;
    std::wstring file = page.MetaRefreshDocument;
    if (file.empty() || !IsExistingFile(file)) file = FindSupportFile(L"index", {L".htm"});
    if (!file.empty()) return LoadPreview(page, viewer, file);
    ShowNote(page, viewer,
             L"Add an index.htm file to your project to display it here, along with any other additional "
             L"support/linked files.");
}

THotSpot ResolveHotSpot(const std::wstring& source, const std::function<std::wstring(const std::wstring&)>& expand) {
    const std::wstring text = source.substr(0, 255);
    size_t colon = text.find(L':');
    bool local = colon == std::wstring::npos || colon < 2 || UpperCase(text).find(L"FILE:") != std::wstring::npos;
    if (local) {
        size_t cut = text.find(L' ');
        if (cut == std::wstring::npos) cut = text.find(L'?');
        std::wstring file = text.substr(0, cut);
        if (StartsWithText(file, L"file:")) file = FileUrlToPath(file);
        file = expand(file);
        // A sound plays from the machine's own drives only, as the viewer reads its files.
        if (SameText(ExtractFileExtNoDot(file), L"WAV")) {
            const std::wstring local = LocalDrivePath(file);
            return local.empty() ? THotSpot{THotSpotAction::Refuse, file} : THotSpot{THotSpotAction::PlayWave, local};
        }
        // A page's link opens documents only: a program it names is not started.
        if (IsProgramType(file)) return {THotSpotAction::Refuse, file};
        return {};
    }
    if (StartsWithText(source, L"http:") || StartsWithText(source, L"mailto:"))
        return {THotSpotAction::OpenWithShell, source};
    return {};
}

ILinkActions* SetLinkActions(ILinkActions* actions) {
    ILinkActions* previous = linkActions == &realActions ? nullptr : linkActions;
    linkActions = actions ? actions : &realActions;
    return previous;
}

bool PerformHotSpot(const THotSpot& hot) {
    switch (hot.Action) {
    case THotSpotAction::PlayWave: linkActions->PlayWave(hot.Target); return true;
    case THotSpotAction::OpenWithShell: linkActions->OpenWithShell(hot.Target); return true;
    case THotSpotAction::Refuse: return true;
    case THotSpotAction::LeaveToViewer: return false;
    }
    return false;
}

std::wstring page::DecodePercentEscapes(std::wstring_view text) {
    std::wstring out;
    size_t pos = 0;
    for (; pos < text.size(); ++pos) {
        if (text[pos] != L'%') {
            out += text[pos];
            continue;
        }
        if (pos == 0 || pos + 3 > text.size() || !std::iswxdigit(text[pos + 1]) || !std::iswxdigit(text[pos + 2])) break;
        out += static_cast<wchar_t>(HexValue(text[pos + 1]) * 16 + HexValue(text[pos + 2]));
        pos += 2;
    }
    out.append(text.substr(pos));
    return out;
}

std::wstring FileUrlToPath(std::wstring_view url) {
    std::wstring path = page::DecodePercentEscapes(url);
    if (path.find(L'/') == std::wstring::npos) return path;
    if (StartsWithText(path, L"file:///")) path.erase(0, 8);
    else if (StartsWithText(path, L"file://")) path.erase(0, 7);
    for (wchar_t& c : path) {
        if (c == L'|') c = L':';
        if (c == L'/') c = L'\\';
    }
    return path;
}

std::wstring MetaRefreshTarget(const std::wstring& folder, const std::wstring& url) {
    const std::wstring path = FileUrlToPath(url);
    // Only a relative path can stay inside the folder.
    if (path.empty() || path.find(L':') != std::wstring::npos || path.starts_with(L"\\")) return {};
    const std::wstring root = IncludeTrailingBackslash(ExpandFileName(folder));
    const std::wstring target = ExpandFileName(root + path);
    if (target.size() <= root.size() || !StartsWithText(target, root)) return {};
    return IsExistingFile(target) ? target : std::wstring();
}

}  // namespace kf
