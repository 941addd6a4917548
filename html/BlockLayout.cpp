// Block boxes: box values from the style, collapsing of vertical margins,
// the content width, and the layout of a block in the flow, floated or
// positioned.
#include <algorithm>

#include "html/DocumentTree.h"
#include "html/HtmlDevice.h"

namespace kf {

namespace {

bool IsTableOrCaption(const TSectionBase* section) {
    return dynamic_cast<const TTableBlock*>(section) || dynamic_cast<const TTableAndCaptionBlock*>(section);
}

std::wstring OwnerTag(const TCellBasic* cell) {
    return cell && cell->OwnerBlock && cell->OwnerBlock->Style ? cell->OwnerBlock->Style->ElemTag : L"";
}

int Margin(const TMarginArray& m, int index) { return m[index] == AutoValue ? 0 : m[index]; }

int CombineMargins(int bottom, int top) {
    if (bottom >= 0 && top >= 0) return std::max(bottom, top);
    if (bottom < 0 && top < 0) return std::min(bottom, top);
    return bottom + top;
}

}  // namespace

TBlock::~TBlock() = default;

int TBlock::LeftSide() const {
    return Margin(MargArray, piMarginLeft) + MargArray[piPaddingLeft] + MargArray[piBorderLeftWidth];
}

int TBlock::RightSide() const {
    return Margin(MargArray, piMarginRight) + MargArray[piPaddingRight] + MargArray[piBorderRightWidth];
}

void TBlock::PrepareLayout() {
    if (prepared_) return;
    prepared_ = true;
    TProperties& p = *Style;
    if (!p.CachedFont) p.MakeFont();
    EmSize = p.EmSize;
    ExSize = p.ExSize;
    const bool table = IsTableOrCaption(this);
    p.CopyBoxValues(MargArrayV, !table);
    p.ReadClear(ClearKind);
    TAlignKind kind;
    if (p.ReadFloat(kind)) FloatKind = kind == ALeft ? kAlignLeft : kind == ARight ? kAlignRight : 0;
    HasBorderStyle = p.AnyBorderStyle();
    Title = Attributes.TitleText();
    Positioning = p.ReadPosition();
    if (Positioning == posAbsolute) FloatKind = 0;
    Hidden = p.ReadVisibility() == 1;
    if (Positioning != posStatic) ZIndex = 10 * p.ReadZIndex();
    if (Positioning == posAbsolute && ZIndex == 0) ZIndex = 1;
    if (Floated() && ZIndex == 0) ZIndex = 1;
    TagClass = p.ElemTag + L"." + p.ElemClasses + L"#" + p.ElemID;
    bool topAuto = false, bottomAuto = false;
    ConvertVerticalMargins(MargArrayV, 400, EmSize, ExSize, MargArray, topAuto, bottomAuto);
    if (MarginBottom != UnsetMargin) MargArray[piMarginBottom] = MarginBottom;
    else BottomAutoMargin = BottomAutoMargin || bottomAuto;
    // A table in a caption block has no margins of its own: the caption block carries them.
    const auto* tableBlock = dynamic_cast<const TTableBlock*>(this);
    if (!tableBlock || !tableBlock->InCaptionBlock) CollapseTopMargin(topAuto);
    HideOverflow = p.HidesOverflow();
    const TCellBasic* owner = OwnerCell;
    const TProperties* outer = owner && owner->OwnerBlock ? owner->OwnerBlock->Style.get() : Style.get();
    const std::wstring align = outer->Props[piTextAlign].AsText();
    Justify = align == L"right" ? 3 : align == L"center" ? 2 : 1;
    LoadBackground();
    PrepareCellLayout(*BlockCell);
}

void TBlock::CollapseTopMargin(bool topAuto) {
    int& top = MargArray[piMarginTop];
    if (OutOfFlow()) {
        if (topAuto) top = 0;
        return;
    }
    if (Floated() || DisplayNone() || !OwnerCell) return;
    const TSectionBase* previous = FlowPrevious;
    const std::wstring ownerTag = OwnerTag(OwnerCell);
    auto* block = const_cast<TBlock*>(dynamic_cast<const TBlock*>(previous));
    if (!previous) {
        if (topAuto) top = 0;
        else if ((ownerTag == L"default" || ownerTag == L"body") && OwnerCell->OwnerBlock)
            top = std::max(0, top - OwnerCell->OwnerBlock->MargArray[piMarginTop]);
    } else if (block && IsTableOrCaption(block) && block->Floated() && topAuto) {
        top = 0;
    } else if (block) {
        int& bottom = block->MargArray[piMarginBottom];
        top = CombineMargins(bottom, top);
        bottom = 0;
    } else if (ownerTag == L"li" && topAuto && (TagClass.starts_with(L"ul.") || TagClass.starts_with(L"ol."))) {
        top = 0;
    }
}

void TBlock::MeasureContent(IHtmlDevice& device, int& minWidth, int& maxWidth) {
    BlockCell->MeasureWidths(device, minWidth, maxWidth);
}

void TBlock::ConvertMargins(int baseWidth, int baseHeight, int& autoCount) {
    ConvertBoxValues(MargArrayV, baseWidth, baseHeight, EmSize, ExSize, DefaultBorderWidth(), autoCount, MargArray);
    ApplyBoxLimits(MargArray, Document->UseQuirks);
}

int TBlock::FindWidth(IHtmlDevice& device, int availWidth, int, int autoCount) {
    TMarginArray& m = MargArray;
    if (m[piWidth] <= 20) HideOverflow = false;
    const int bp = m[piBorderLeftWidth] + m[piBorderRightWidth] + m[piPaddingLeft] + m[piPaddingRight];
    const bool widthGiven = m[piWidth] != AutoValue;
    auto widthRule = [&] {
        // Only a block that shrinks to its content asks for the content's
        // widths: measuring every word of a long document costs more than
        // laying it out.
        int mn = 0, mx = 0, minGiven = 0;
        if (OutOfFlow() || Floated()) MeasureContent(device, mn, mx);
        if (!Document->UseQuirks) {
            if (m[piMaxWidth] > 0) mx = m[piMaxWidth];
            if (m[piMinWidth] > 0) mn = minGiven = m[piMinWidth];
        }
        const int mbp = bp + Margin(m, piMarginLeft) + Margin(m, piMarginRight);
        if (OutOfFlow()) return std::max(mn, availWidth - mbp - Margin(m, piLeft));
        if (Floated()) return std::min(mx, availWidth - mbp);
        // A block in the flow is as wide as its container leaves it; a wider
        // child overflows alone instead of widening the lines around it.
        return std::max(minGiven, availWidth - mbp);
    };
    int width = widthGiven ? m[piWidth] : 0;
    switch (autoCount) {
    case 0:
        if ((Justify == 2 || Justify == 3) && Positioning == posStatic && !Floated() && m[piMarginLeft] == 0 &&
            m[piMarginRight] == 0) {
            const int free = std::max(0, availWidth - width - bp);
            m[piMarginLeft] = Justify == 2 ? free / 2 : free;
            m[piMarginRight] = Justify == 2 ? free / 2 : 0;
        }
        break;
    case 1:
        if (!widthGiven) width = widthRule();
        else if (m[piMarginLeft] == AutoValue)
            m[piMarginLeft] = std::max(0, availWidth - bp - m[piMarginRight] - width);
        else if (m[piMarginRight] == AutoValue)
            m[piMarginRight] = Floated() ? 0 : std::max(0, availWidth - bp - m[piMarginLeft] - width);
        break;
    case 2:
        if (widthGiven) {
            m[piMarginLeft] = m[piMarginRight] = std::max(0, availWidth - width - bp) / 2;
        } else {
            for (int side : {piMarginLeft, piMarginRight})
                if (m[side] == AutoValue) m[side] = 0;
            width = widthRule();
        }
        break;
    default:
        m[piMarginLeft] = m[piMarginRight] = 0;
        width = widthRule();
    }
    for (int side : {piMarginLeft, piMarginRight})
        if (m[side] == AutoValue) m[side] = 0;
    return std::max(0, width);
}

void TBlock::MeasureWidths(IHtmlDevice& device, int& minWidth, int& maxWidth) {
    minWidth = maxWidth = 0;
    if (DisplayNone() || OutOfFlow()) return;
    int autoCount = 0;
    ConvertMargins(0, 400, autoCount);
    const TMarginArray& m = MargArray;
    int mn = 0, mx = 0;
    if (HideOverflow && m[piWidth] > 20) mn = mx = m[piWidth];
    else MeasureContent(device, mn, mx);
    const int sides = LeftSide() + RightSide();
    if (m[piWidth] >= 1) {
        minWidth = maxWidth = sides + m[piWidth];
    } else {
        minWidth = sides + mn;
        maxWidth = sides + std::max(mx, std::max(m[piWidth], 0));
    }
}

int TBlock::Arrange(IHtmlDevice& device, const ThtPlace& place, TIndentManager& indent, int& maxWidth, int& caret) {
    ArrangeX = place.X;
    FirstCaret = caret;
    if (DisplayNone()) {
        PaintTop = ContentTop = ContentBottom = PaintBottom = place.Y;
        BoxHeight = PaintHeight = maxWidth = CharCount = 0;
        return 0;
    }
    int x = place.X, y = place.Y;
    PaintTop = y;
    ClearAddon = std::max(0, indent.ClearDistance(y, ClearKind));
    int availWidth = place.AvailWidth;
    FloatShift = 0;
    if (AvoidsFloats() && Positioning == posStatic && !Floated()) FitBesideFloats(device, indent, place, availWidth);
    int autoCount = 0;
    ConvertMargins(availWidth, place.AvailHeight, autoCount);
    NewWidth = FindWidth(device, availWidth, place.AvailHeight, autoCount);
    const TMarginArray& m = MargArray;
    const int leftSide = LeftSide(), rightSide = RightSide(), total = NewWidth + leftSide + rightSide;
    Indent = leftSide + FloatShift;
    TopP = m[piTop] == AutoValue ? 0 : m[piTop];
    LeftP = m[piLeft] == AutoValue ? 0 : m[piLeft];
    if (Positioning == posAbsolute) {
        if (m[piLeft] == AutoValue && m[piRight] != AutoValue && autoCount == 0)
            LeftP = place.AvailWidth - m[piRight] - total;
        x = place.XRef + LeftP;
        y = place.YRef + TopP;
        ArrangeX = x;
        PaintTop = y;
    } else if (Positioning == posFixed) {
        // On the window as the page shows at its start: an offset counts
        // from the document's top left, an auto one keeps the place in the
        // flow; either way the block takes no room there.
        if (m[piLeft] != AutoValue) x = LeftP;
        if (m[piTop] != AutoValue) y = TopP;
        ArrangeX = x;
        PaintTop = y;
    } else if (Positioning != posRelative) {
        TopP = LeftP = 0;
    }
    int top = y + ClearAddon;
    if (!OutOfFlow() && Floated()) {
        top = y;
        const int fx = FloatKind == kAlignLeft ? indent.PlaceLeftFloat(top, total, place.LineUsed, 0)
                                               : indent.PlaceRightFloat(top, total, place.LineUsed, 0);
        Indent = leftSide + fx - x;
    }
    FloatTop = top;
    const int marginTop = m[piMarginTop];
    ContentTop = marginTop > 0 ? top + marginTop : top;
    AnchorY = top + marginTop + m[piPaddingTop] + m[piBorderTopWidth];

    TIndentManager* inner = &indent;
    if (OutOfFlow() || Floated()) {
        if (!ownIndent_) ownIndent_ = std::make_unique<TIndentManager>();
        ownIndent_->Init(0, NewWidth);
        inner = ownIndent_.get();
    }
    const void* owner = inner->CurrentOwner;
    inner->CurrentOwner = this;
    const int contentX = x + Indent;
    const int left = inner->PushLeftEdge(contentX, top), right = inner->PushRightEdge(contentX + NewWidth, top);
    ThtPlace content;
    content.X = contentX;
    content.Y = AnchorY;
    content.XRef = Positioning == posAbsolute ? x + m[piMarginLeft] + m[piBorderLeftWidth] : place.XRef;
    content.YRef = Positioning == posAbsolute ? y + marginTop + m[piBorderTopWidth] : place.YRef;
    content.AvailWidth = NewWidth;
    content.AvailHeight = std::max(m[piHeight], 0);
    content.BlockHeight = m[piHeight] >= 1 ? m[piHeight] : place.AvailHeight >= 1 ? place.AvailHeight : place.BlockHeight;
    content.Container = place.Container;
    if (Positioning != posStatic) {
        // Where the block is painted: a relative one moved by its offsets.
        const int dx = Positioning == posRelative ? LeftP : 0, dy = Positioning == posRelative ? TopP : 0;
        const int left = contentX - m[piPaddingLeft] + dx, top = AnchorY - m[piPaddingTop] + dy;
        PaddingBox = {left, top, contentX + NewWidth + m[piPaddingRight] + dx, top};
        content.Container = &PaddingBox;
    }
    int contentMax = 0;
    BlockCell->ArrangeBlockCell(device, content, *inner, contentMax, caret);
    inner->PopRightEdge(right);
    inner->PopLeftEdge(left);
    inner->CurrentOwner = owner;
    maxWidth = Indent + contentMax + rightSide;

    const int height = std::max(m[piHeight], 0);
    if (HideOverflow && m[piHeight] > 3) InnerBottom = AnchorY + height;
    else InnerBottom = std::max({BlockCell->ContentBottom, AnchorY, AnchorY + height});
    if (Positioning == posAbsolute) InnerBottom = std::max(InnerBottom, ownIndent_->FloatsBottom());
    CharCount = caret - FirstCaret;
    ContentBottom = InnerBottom + m[piPaddingBottom] + m[piBorderBottomWidth] + m[piMarginBottom];
    PaintBottom = std::max(BlockCell->PaintBottom, InnerBottom) + m[piPaddingBottom] + m[piBorderBottomWidth];
    BoxHeight = ContentBottom - y;
    if (PaintOrder.empty()) BuildPaintOrder();
    if (OutOfFlow() || Floated()) {
        if (Floated() && !OutOfFlow()) {
            if (FloatKind == kAlignLeft) indent.AddLeftFloat(top, ContentBottom, total);
            else indent.AddRightFloat(top, ContentBottom, total);
        }
        PaintHeight = BoxHeight = 0;
        return 0;
    }
    PaintHeight = std::max(indent.FloatsBottom() - y, BoxHeight);
    return BoxHeight;
}

// The room the floats leave at the block's top where its minimum width fits
// there; else the block moves down past float ends until it does or no float
// is beside it.
void TBlock::FitBesideFloats(IHtmlDevice& device, TIndentManager& indent, const ThtPlace& place, int& availWidth) {
    int minWidth = 0, maxWidth = 0;
    MeasureWidths(device, minWidth, maxWidth);
    for (int top = place.Y + ClearAddon;;) {
        const int left = std::max(0, indent.LeftEdgeAt(top) - place.X);
        const int right = std::max(0, place.X + place.AvailWidth - indent.RightEdgeAt(top));
        if (left + right == 0 || minWidth <= place.AvailWidth - left - right) {
            FloatShift = left;
            availWidth = place.AvailWidth - left - right;
            ClearAddon = top - place.Y;
            return;
        }
        const int below = indent.NextFloatEnd(top);
        if (below <= top) return;
        top = below;
    }
}

// Negative z-indexes first, then the ones without, then the positive ones;
// within one value the document order.
void TBlock::BuildPaintOrder() {
    PaintOrder.clear();
    for (const TSectionPtr& section : BlockCell->Sections()) PaintOrder.push_back(section.get());
    std::ranges::stable_sort(PaintOrder, {}, &TSectionBase::ZIndex);
}

bool TBlock::LinkAtPoint(IHtmlDevice& device, int x, int y, ThtLinkHit& hit) {
    if (DisplayNone()) return false;
    // Its content is painted moved sideways from where it was laid out.
    const int shift = Positioning == posRelative ? LeftP : 0;
    x -= shift;
    hit.ContentShiftX += shift;
    for (auto it = PaintOrder.rbegin(); it != PaintOrder.rend(); ++it)
        if (MayHit(**it, y) && (*it)->LinkAtPoint(device, x, y, hit)) return true;
    hit.ContentShiftX -= shift;
    if (Title.empty() || x < ArrangeX || x >= ArrangeX + Indent + NewWidth + RightSide() || y < ContentTop ||
        y >= PaintBottom)
        return false;
    hit.Title = Title;
    return true;
}

void TBlock::RegisterPositions(std::vector<TSectionBase*>& list) {
    if (DisplayNone()) return;
    for (const TSectionPtr& section : BlockCell->Sections()) section->RegisterPositions(list);
}

}  // namespace kf
