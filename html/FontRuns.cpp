#include "html/FontRuns.h"

#include <algorithm>

namespace kf {

TFontObj::TFontObj(int pos, std::unique_ptr<TMyFont> font)
    : Pos(pos), TheFont(std::move(font)), UrlTarget(std::make_shared<TUrlTarget>()) {
    RefreshMetrics();
}

std::unique_ptr<TFontObj> TFontObj::CreateCopy(const TFontObj& source) {
    auto font = std::make_unique<TMyFont>();
    font->Assign(*source.TheFont);
    auto copy = std::make_unique<TFontObj>(source.Pos, std::move(font));
    copy->SubSuper = source.SubSuper;
    if (source.StateFonts) copy->ApplyFontInfo((*source.StateFonts)[lkNormal]);
    *copy->UrlTarget = *source.UrlTarget;
    return copy;
}

void TFontObj::ReplaceFontWith(std::unique_ptr<TMyFont> font) {
    TheFont = std::move(font);
    RefreshMetrics();
}

void TFontObj::ApplyFontInfo(const ThtFontInfo& info) {
    TheFont->SetName(info.Name);
    TheFont->SetHeight(FontHeightForSize(info.Size));
    TheFont->SetStyle(info.Style);
    TheFont->BackColor = info.BackColor;
    TheFont->SetColor(info.Color);
    TheFont->SetCharset(info.CharSet);
    RefreshMetrics();
}

void TFontObj::RefreshMetrics() {
    FontHeight = TheFont->TextHeight + TheFont->ExtLeading;
    TextHeight = TheFont->TextHeight;
    MaxCharWidth = TheFont->MaxCharWidth;
    Descent = TheFont->Descent;
    Overhang = TheFont->Style() & (1u << fsItalic) ? TextHeight / 10 : 0;
    TheFont->SetCharset(TheFont->MetricCharSet);
}

void TFontObj::EnsureStateFonts() {
    if (!StateFonts) StateFonts = std::make_unique<TFontInfoArray>();
}

TLinkState TFontObj::StateIndex() const {
    if (Visited) return Hover ? lkVisitedHover : lkVisited;
    return Hover ? lkHover : lkNormal;
}

void TFontObj::ApplyState() {
    if (StateFonts) ApplyFontInfo((*StateFonts)[StateIndex()]);
}

void TFontObj::SetVisitedState(bool value) {
    if (value == Visited) return;
    Visited = value;
    ApplyState();
}

void TFontObj::SetHoverState(bool value) {
    if (value == Hover) return;
    Hover = value;
    ApplyState();
}

int TFontObj::HeightAndDescent(int& descent) const {
    descent = Descent;
    return FontHeight;
}

std::wstring TFontObj::LinkUrl() const { return UrlTarget ? UrlTarget->Url : std::wstring(); }

void SetLinkHover(const std::vector<TFontObj*>& linkList, size_t index, bool value) {
    if (index >= linkList.size()) return;
    const int link = linkList[index]->UrlTarget->LinkID;
    linkList[index]->SetHoverState(value);
    for (size_t i = index + 1; i < linkList.size() && linkList[i]->UrlTarget->LinkID == link; ++i)
        linkList[i]->SetHoverState(value);
    for (size_t i = index; i-- > 0 && linkList[i]->UrlTarget->LinkID == link;) linkList[i]->SetHoverState(value);
}

TFontList TFontList::CreateCopy() const {
    TFontList copy;
    for (const auto& run : runs_) copy.Add(TFontObj::CreateCopy(*run));
    return copy;
}

TFontObj* TFontList::FontObjAt(int posn, size_t& index) const {
    const auto after = std::upper_bound(runs_.begin(), runs_.end(), posn,
                                        [](int p, const std::unique_ptr<TFontObj>& run) { return p < run->Pos; });
    if (after == runs_.begin()) return nullptr;
    index = static_cast<size_t>(after - runs_.begin()) - 1;
    return runs_[index].get();
}

TMyFont* TFontList::FontAt(int posn, int& overhang) const {
    size_t index = 0;
    TFontObj* run = FontObjAt(posn, index);
    overhang = run ? run->Overhang : 0;
    return run ? run->TheFont.get() : nullptr;
}

int TFontList::RunLengthAt(int posn, int leng) const {
    for (const auto& run : runs_)
        if (run->Pos > posn) return run->Pos - posn;
    return leng - posn;
}

void TFontList::RemoveChar(int n, std::vector<TFontObj*>& linkList) {
    for (size_t i = 0; i < runs_.size(); ++i) {
        if (n < runs_[i]->Pos) --runs_[i]->Pos;
        if (i == 0 || runs_[i]->Pos != runs_[i - 1]->Pos) continue;
        std::erase(linkList, runs_[i - 1].get());
        runs_.erase(runs_.begin() + static_cast<std::ptrdiff_t>(i - 1));
        --i;
    }
}

}  // namespace kf
