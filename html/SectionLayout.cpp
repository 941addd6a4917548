// Layout and painting of the containers: the section defaults, cells laid
// out one section below the other, the document as a whole, and rules.
#include <algorithm>

#include "html/DocumentTree.h"
#include "html/HtmlDevice.h"
#include "html/HtmlPrintPage.h"
#include "html/RuleLayout.h"

namespace kf {

bool MeetsClip(const ThtPainter& painter, const TSectionBase& section) {
    const int top = std::min(section.ContentTop, section.PaintTop) - painter.ScrollTop;
    const int bottom = std::max(section.PaintBottom, section.ContentBottom) - painter.ScrollTop;
    return bottom >= painter.Clip.top && top <= painter.Clip.bottom;
}

namespace {

void PrepareSection(TSectionBase& section) {
    if (auto* block = dynamic_cast<TBlock*>(&section)) return block->PrepareLayout();
    if (auto* table = dynamic_cast<THtmlTable*>(&section)) {
        table->Initialize();
        table->ForEachCell([](const TCellObj& cell) { PrepareCellLayout(*cell.Cell); });
    }
}

}  // namespace

// Each block learns its flow predecessor from this one pass: looking it up
// from the cell's start made a long document's preparation quadratic.
void PrepareCellLayout(const TCellBasic& cell) {
    const TSectionBase* previous = nullptr;
    for (const TSectionPtr& section : cell.Sections()) {
        auto* block = dynamic_cast<TBlock*>(section.get());
        if (block) block->FlowPrevious = block->OwnerCell == &cell ? previous : nullptr;
        PrepareSection(*section);
        if (!section->DisplayNone() && !(block && (block->OutOfFlow() || block->InText))) previous = section.get();
    }
}

bool TSectionBase::DisplayNone() const { return Style && Style->ReadDisplay() == pdNone; }

int TSectionBase::Arrange(IHtmlDevice&, const ThtPlace& place, TIndentManager&, int& maxWidth, int& caret) {
    ArrangeX = place.X;
    FirstCaret = caret;
    PaintHeight = BoxHeight;
    maxWidth = 0;
    AnchorY = ContentTop = PaintTop = place.Y;
    ContentBottom = place.Y + BoxHeight;
    PaintBottom = place.Y + PaintHeight;
    return BoxHeight;
}

int TSectionBase::Paint(ThtPainter&, TIndentManager&, int, int, int) { return PaintTop + BoxHeight; }

void TSectionBase::MeasureWidths(IHtmlDevice&, int& minWidth, int& maxWidth) { minWidth = maxWidth = 0; }

bool TSectionBase::LinkAtPoint(IHtmlDevice&, int, int, ThtLinkHit&) { return false; }

int TCellBasic::ArrangeBlockCell(IHtmlDevice& device, const ThtPlace& place, TIndentManager& indent, int& maxWidth,
                                 int& caret) {
    StartY = place.Y;
    FirstCaret = caret;
    maxWidth = TextWidth = ContentBottom = PaintBottom = 0;
    ContentTop = 990000;
    int height = 0;
    for (const TSectionPtr& section : sections_) {
        ThtPlace at = place;
        at.Y = place.Y + height;
        auto* block = dynamic_cast<TBlock*>(section.get());
        int sectionMax = 0;
        // A float in a line of text was laid out with the line.
        if (!block || !block->InText) height += section->Arrange(device, at, indent, sectionMax, caret);
        maxWidth = std::max(maxWidth, sectionMax);
        // The widest line's text, not the room it had (a legend's gap in its border).
        if (auto* text = dynamic_cast<TSection*>(section.get()))
            TextWidth = std::max(TextWidth, text->CharCount ? text->Lines().TextWidth : 0);
        if (!block || !block->OutOfFlow()) ContentBottom = std::max(ContentBottom, section->ContentBottom);
        ContentTop = std::min(ContentTop, section->ContentTop);
        PaintBottom = std::max(PaintBottom, section->PaintBottom);
    }
    if (OwnerBlock && OwnerBlock->HideOverflow) maxWidth = place.AvailWidth;
    CharCount = caret - FirstCaret;
    ContentHeight = height;
    return height;
}

int TCellBasic::ArrangeCell(IHtmlDevice& device, int x, int y, int width, int availHeight, int& maxWidth,
                            int& caret, const RECT* container) {
    if (!ownIndent_) ownIndent_ = std::make_unique<TIndentManager>();
    TIndentManager& indent = *ownIndent_;
    indent.Init(0, width);
    indent.CurrentOwner = this;
    const int left = indent.PushLeftEdge(x, y), right = indent.PushRightEdge(x + width, y);
    ThtPlace place;
    place.X = x;
    place.Y = y;
    place.AvailWidth = width;
    place.AvailHeight = availHeight;
    place.Container = container;
    const int height = ArrangeBlockCell(device, place, indent, maxWidth, caret);
    indent.PopRightEdge(right);
    indent.PopLeftEdge(left);
    return std::max(height, indent.FloatsBottom() - y);
}

int TCellBasic::PaintCell(ThtPainter& painter, TIndentManager& indent, int x, int xRef, int yRef) {
    int bottom = StartY;
    for (const TSectionPtr& section : sections_) {
        if (!MeetsClip(painter, *section)) {
            bottom = section->PaintTop + section->BoxHeight;
            continue;
        }
        bottom = section->Paint(painter, indent, x, xRef, yRef);
    }
    return bottom;
}

int TCellBasic::PaintOwnCell(ThtPainter& painter, int x) {
    if (!ownIndent_) return StartY;
    ownIndent_->PreparePaint(x);
    return PaintCell(painter, *ownIndent_, x, x, 0);
}

void TCellBasic::MeasureWidths(IHtmlDevice& device, int& minWidth, int& maxWidth) {
    minWidth = maxWidth = 0;
    for (const TSectionPtr& section : sections_) {
        int mn = 0, mx = 0;
        section->MeasureWidths(device, mn, mx);
        minWidth = std::max(minWidth, mn);
        maxWidth = std::max(maxWidth, mx);
    }
}

bool MayHit(const TSectionBase& section, int y) {
    auto* block = dynamic_cast<const TBlock*>(&section);
    if (block && block->Positioning != posStatic) return true;
    return section.ContentTop <= y && y < std::max(section.PaintBottom, section.ContentBottom);
}

bool TCellBasic::LinkAtPoint(IHtmlDevice& device, int x, int y, ThtLinkHit& hit) {
    for (const TSectionPtr& section : sections_)
        if (MayHit(*section, y) && section->LinkAtPoint(device, x, y, hit)) return true;
    return false;
}

int ThtDocument::ArrangeDocument(IHtmlDevice& device, int width, int availHeight, int& scrollWidth) {
    ++ArrangeCount;
    if (!LayoutPrepared) PrepareCellLayout(*this);
    LayoutPrepared = true;
    PrepareFormLayout(*this, device);
    int caret = 0;
    ArrangedWidth = width;
    const int height = ArrangeCell(device, 0, 0, width, availHeight, scrollWidth, caret);
    ImageHost->RestartAnimations();
    if (PositionList.empty())
        for (const TSectionPtr& section : Sections()) section->RegisterPositions(PositionList);
    return height;
}

void ThtDocument::PaintDocument(ThtPainter& painter, int x) {
    painter.Page = painter.Container = {x, -painter.ScrollTop, x + ArrangedWidth, -painter.ScrollTop};
    PaintOwnCell(painter, x);
}

TSectionBase* ThtDocument::FindSectionAtPosition(int y, int& topPos, int& index) const {
    for (int i = static_cast<int>(PositionList.size()) - 1; i >= 0; --i) {
        if (PositionList[i]->AnchorY <= y) {
            topPos = PositionList[i]->AnchorY;
            index = i;
            return PositionList[i];
        }
    }
    return nullptr;
}

int THorzLine::Arrange(IHtmlDevice& device, const ThtPlace& place, TIndentManager& indent, int& maxWidth,
                       int& caret) {
    const TRuleStyle rule = RuleFromAttributes(Attributes);
    BoxHeight = rule.Height;
    RuleX = std::max(place.X, indent.LeftEdgeAt(place.Y));
    RuleWidth = ArrangeRule(indent, place.X, place.Y, place.AvailWidth);
    TSectionBase::Arrange(device, place, indent, maxWidth, caret);
    maxWidth = RuleWidth;
    return BoxHeight;
}

int THorzLine::Paint(ThtPainter& painter, TIndentManager&, int x, int, int) {
    if (painter.Print && painter.Print->PageBottom <= PaintTop) return PaintTop + BoxHeight;
    if (painter.Dc) {
        TRuleStyle rule = RuleFromAttributes(Attributes);
        TRuleSurface surface;
        surface.Printing = painter.Print != nullptr;
        surface.Monochrome = surface.Printing && GetDeviceCaps(painter.Dc, BITSPIXEL) == 1 &&
                             GetDeviceCaps(painter.Dc, PLANES) == 1;
        PaintRule(painter.Dc, RuleX + x - ArrangeX, PaintTop - painter.ScrollTop, RuleWidth, rule, surface);
    }
    if (painter.Print) painter.Print->FirstPageItem = false;
    return PaintTop + BoxHeight;
}

}  // namespace kf
