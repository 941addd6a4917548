// The viewer's navigation: source names, anchors, links followed, the
// history of documents left and the visited links.
#include <algorithm>
#include <climits>

#include "engine/core/EngineError.h"
#include "engine/core/PathText.h"
#include "engine/core/Text.h"
#include "engine/platform/FileUtils.h"
#include "html/DocumentCaret.h"
#include "html/HtmlDevice.h"
#include "html/HtmlViewer.h"
#include "html/UrlResolution.h"

namespace kf {

namespace {

// A name with a scheme of its own ("https://", "mailto://"), not a file.
bool IsForeignURL(const std::wstring& name) {
    const size_t scheme = name.find(L"://");
    return scheme != std::wstring::npos && scheme > 0 && LowerCase(name).find(L"file://") == std::wstring::npos;
}

bool IsRooted(const std::wstring& path) {
    return path.starts_with(L'\\') || (path.size() > 1 && path[1] == L':');
}

}  // namespace

std::wstring THtmlViewer::ExpandSourceName(const std::wstring& name) const {
    std::wstring full = FullSourceName(name);
    // The event's sender is the viewer, which the handler may change.
    OnFilenameExpanded(const_cast<THtmlViewer*>(this), full);
    return full;
}

// Relative names join the BASE or the document's folder, as a browser joins
// them; a file on a server's share (a UNC path, "file://host/") gives the
// empty name, so a document never makes the viewer connect to a host.
std::wstring THtmlViewer::FullSourceName(const std::wstring& name) const {
    if (IsForeignURL(name)) return name;
    if (NamesFileServer(name)) return {};
    std::wstring full = URLToServerPath(name, serverRoot_);
    if (full.starts_with(L'\\') || SameText(document_.Base, L"DosPath")) full = ExpandFileName(full);
    else if (!IsRooted(full) && !document_.Base.empty()) full = JoinDosPath(URLToDosPath(document_.Base), full);
    else if (!IsRooted(full)) full = ExpandFileName(ExtractFilePath(currentFile_) + full);
    return LocalDrivePath(full);
}

bool THtmlViewer::LoadFromFile(const std::wstring& fileName, THtmlDocType docType) {
    try {
        LoadFile(fileName, docType);
        loadError_.clear();
        return true;
    } catch (const EEngineError& error) {
        loadError_ = error.Message();
    } catch (const std::bad_alloc&) {
        loadError_ = L"The document \"" + fileName + L"\" needs more memory than there is.";
    } catch (const std::exception& error) {
        loadError_ = L"The document \"" + fileName + L"\" cannot be shown: " + Utf8ToWide(error.what());
    }
    return false;
}

void THtmlViewer::LoadFile(const std::wstring& fileName, THtmlDocType docType) {
    std::wstring name, anchor;
    SplitAnchor(fileName, name, anchor);
    if (name.empty()) return;
    const std::wstring path = ExpandFileName(name);
    if (docType == HTMLType && GetFileKind(path) == TextType) docType = TextType;
    const THistoryEntry old = CurrentEntry();
    Load([&] { return ReadDocument(path, docType); }, path, docType, anchor);
    if (currentFile_ != old.File || currentFileType_ != old.DocKind) PushHistory(old);
}

bool THtmlViewer::ScrollToAnchor(const std::wstring& dest) {
    const std::wstring name = dest.starts_with(L'#') ? dest.substr(1) : dest;
    if (name.empty()) return false;
    TIDObject* object = document_.Tree->IDNameList.Find(name);
    if (!object) return false;
    int y = -1;
    if (auto* position = dynamic_cast<TChPosObj*>(object)) {
        ThtScreenDevice device;
        int x = 0;
        const int caret = DocumentSourceToCaret(*document_.Tree, position->Position);
        if (caret >= 0 && !DocumentCaretToPoint(*document_.Tree, device, caret, x, y)) y = -1;
    } else if (auto* section = dynamic_cast<TSectionBase*>(object)) {
        y = section->AnchorY;
    }
    if (y >= 0 && y != TSectionBase::kNotArranged) ScrollTo(y);
    RememberVisitedLink(currentFile_ + L"#" + name);
    return true;
}

void THtmlViewer::FollowLink(const std::wstring& href) {
    bool handled = false;
    OnHotSpotClick(this, href, handled);
    if (handled) return;
    std::wstring file, anchor;
    SplitAnchor(href, file, anchor);
    const THistoryEntry old = CurrentEntry();
    if (file.empty()) {
        if (ScrollToAnchor(anchor)) PushHistory(old);
        return;
    }
    // The viewer opens local documents only: programs, other files and
    // addresses on the web are left to OnHotSpotClick.
    if (IsForeignURL(file)) return;
    file = ExpandSourceName(file);
    switch (const THtmlDocType kind = GetFileKind(file)) {
    case HTMLType:
        if (file == currentFile_) {
            if (ScrollToAnchor(anchor)) PushHistory(old);
            return;
        }
        LoadFile(file + anchor, kind);
        RememberVisitedLink(file + anchor);
        return;
    case TextType:
    case ImgType: LoadFile(file + anchor, kind); return;
    case OtherType: return;
    }
}

THistoryEntry THtmlViewer::CurrentEntry() const {
    return {currentFile_, document_.Title, GetScrollMark(), currentFileType_};
}

void THtmlViewer::PushHistory(const THistoryEntry& old) {
    if (history_.Push(old, CurrentEntry())) OnHistoryChange(this);
}

void THtmlViewer::SetHistoryIndex(int index) {
    if (index == history_.Index() || index < 0 || index >= static_cast<int>(history_.Entries().size())) return;
    history_.UpdateCurrent(GetScrollMark());
    const THistoryEntry entry = history_.Entries()[index];
    if (!Load([&] { return ReadDocument(entry.File, entry.DocKind); }, entry.File, entry.DocKind, L"")) return;
    history_.MoveTo(index);
    RestoreScrollMark(entry.Mark);
    OnHistoryChange(this);
}

void THtmlViewer::ClearHistory() {
    const bool had = history_.Clear();
    currentFile_.clear();
    if (had) OnHistoryChange(this);
}

// A smaller history forgets everything, the current file included.
void THtmlViewer::SetHistoryMaxCount(int value) {
    if (value >= 0 && value < HistoryMaxCount()) ClearHistory();
    history_.SetMaxCount(value);
}

void THtmlViewer::SetServerRoot(const std::wstring& value) {
    serverRoot_ = Trim(value);
    while (serverRoot_.ends_with(L'\\') || serverRoot_.ends_with(L'/')) serverRoot_.pop_back();
}

std::wstring THtmlViewer::VisitedName(const std::wstring& url) const {
    return url.starts_with(L'#') ? currentFile_ + url : ExpandSourceName(url);
}

void THtmlViewer::RememberVisitedLink(const std::wstring& target) {
    if (!visited_.Remember(target)) return;
    for (const auto& link : DocumentLinks(*document_.Tree))
        if (!link->Url.empty() && VisitedName(link->Url) == target) link->Visited = true;
}

void THtmlViewer::MarkVisitedLinks() {
    if (visited_.MaxCount() == 0) return;
    for (const auto& link : DocumentLinks(*document_.Tree))
        if (visited_.Contains(VisitedName(link->Url))) link->Visited = true;
}

void THtmlViewer::SetVisitedMaxCount(int value) {
    visited_.SetMaxCount(value);
    if (visited_.MaxCount() > 0) return;
    for (const auto& link : DocumentLinks(*document_.Tree)) link->Visited = false;
    if (HandleAllocated()) ::InvalidateRect(Handle(), nullptr, FALSE);
}

// The link's characters run to its end tag, or to the document's end when it has none.
void THtmlViewer::LinkFocused(const TUrlTarget& link) {
    const int caret = DocumentSourceToCaret(*document_.Tree, link.Start);
    if (caret < 0) return;
    if (!HasOption(htNoFocusRect)) {
        const int end = link.Last < 0 ? -1 : DocumentSourceToCaret(*document_.Tree, link.Last);
        FrameLink(caret, end < 0 ? INT_MAX : end);
    }
    if (!focusByClick_) BringCaretIntoView(caret);
}

void THtmlViewer::LinkLeft(const TUrlTarget&) { FrameLink(-1, -1); }

void THtmlViewer::FrameLink(int start, int end) {
    ThtDocument& document = *document_.Tree;
    if (document.FocusStart == start && document.FocusEnd == end) return;
    document.FocusStart = start;
    document.FocusEnd = end;
    if (HandleAllocated()) ::InvalidateRect(Handle(), nullptr, FALSE);
}

void THtmlViewer::LinkActivated(const TUrlTarget& link) {
    url_ = link.Url;
    target_ = link.Target;
    PostMessageW(Handle(), kFollowLinkMessage, 0, 0);
}

void THtmlViewer::FollowCurrentLink() {
    try {
        FollowLink(url_);
    } catch (const EEngineError&) {
        // A link whose document cannot be read leaves the shown one in place.
    }
}

}  // namespace kf
