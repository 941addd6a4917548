// The parser's tables: rows and cells (implicit ones where TR or TD is
// missing), captions, row groups, and column widths from COL and
// COLGROUP, whose alignment applies to the cells of their column.
#include <climits>

#include "engine/core/Text.h"
#include "html/ReadHTML.h"
#include "html/ReadHTMLSets.h"
#include "html/StyleColors.h"

namespace kf {
namespace {

// Tables nested deeper than this are read into the enclosing cell.
constexpr int kMaxTableLevel = 10;

// Which columns each row has occupied: 'o' free, 'x' taken.
class TCellManager {
public:
    explicit TCellManager(const THtmlTable& table) : table_(table) {}

    int FindColNum(size_t row) {
        Grow(row + 1);
        const size_t col = rows_[row].find(L'o');
        return col == std::wstring::npos ? -1 : static_cast<int>(col);
    }

    // A cell that finds fewer free columns than it spans is narrowed.
    void AddCell(size_t row, TCellObj& cell) {
        Grow(row + static_cast<size_t>(cell.RowSpan));
        const size_t col = rows_[row].find(L'o');
        if (col == std::wstring::npos) return;
        for (size_t r = row; r < row + static_cast<size_t>(cell.RowSpan); ++r) {
            int taken = 0;
            for (size_t c = col; c < rows_[r].size() && taken < cell.ColSpan && rows_[r][c] == L'o'; ++c, ++taken)
                rows_[r][c] = L'x';
            if (taken < cell.ColSpan) cell.ColSpan = std::max(taken, 1);
        }
    }

private:
    void Grow(size_t count) {
        while (rows_.size() < count) rows_.emplace_back(table_.ColSpecs.size(), L'o');
    }
    const THtmlTable& table_;
    std::vector<std::wstring> rows_;
};

int VerticalAlignment(const TAttributeList& attributes, int otherwise) {
    const TAttribute* valign = attributes.Find(ValignSy);
    if (!valign) return otherwise;
    const std::wstring value = LowerCase(valign->Text);
    if (value == L"top") return kAlignTop;
    if (value == L"baseline") return kAlignBaseline;  // placed as at the bottom
    if (value == L"middle") return kAlignMiddle;
    if (value == L"bottom") return kAlignBottom;
    return otherwise;
}

// CSS vertical-align top, middle or bottom: the cell's own replaces its
// VALIGN, the row's replaces what the cell would take from the row's VALIGN.
int CssVerticalAlignment(const TProperties& cell, const TProperties& row, bool cellValign, int otherwise) {
    for (const TProperties* props : {&cell, &row}) {
        TAlignKind align;
        if (props == &row && cellValign) break;
        if (props->IsSet[piVerticalAlign] && props->ReadVerticalAlign(align) &&
            (align == ATop || align == AMiddle || align == ABottom))
            return align;
    }
    return otherwise;
}

// A COL or COLGROUP's attributes over Spec; Span receives SPAN.
void ReadColAttributes(const TAttributeList& attributes, TColSpec& spec, int& span) {
    for (const TAttribute& attribute : attributes.Items()) {
        const std::wstring value = LowerCase(attribute.Text);
        switch (attribute.Sym) {
            case AlignSy:
                if (value == L"center" || value == L"left" || value == L"right" || value == L"justify")
                    spec.Align = value;
                break;
            case ValignSy:
                if (value == L"top") spec.VAlign = 1;
                if (value == L"middle") spec.VAlign = 2;
                if (value == L"baseline") spec.VAlign = 3;
                if (value == L"bottom") spec.VAlign = 4;
                break;
            case WidthSy:
                if (value.find(L'%') != std::wstring::npos) {
                    spec.Width = {std::clamp(attribute.IntValue, 0, 100) * 10, TWidthType::wtPercent};
                } else if (value.find(L'*') != std::wstring::npos) {
                    spec.Width = {attribute.IntValue, TWidthType::wtRelative};
                } else {
                    spec.Width = {attribute.IntValue, TWidthType::wtAbsolute};
                }
                break;
            case SpanSy: span = std::clamp(attribute.IntValue, 1, kMaxSpan); break;
            default: break;
        }
    }
}

}  // namespace

// The state of one TABLE element being read.
class TTableReader {
public:
    explicit TTableReader(THtmlParser& parser) : P(parser) {}
    void Read();

private:
    void Start();
    void Cell();
    void Row();
    void Caption();
    void ColumnSpecs();
    void ReadColStyle(TColSpec& spec);
    void RowGroup();
    void ContentBetweenCells();
    void FinishCell();
    void EndRow();
    void Finish();

    THtmlParser& P;
    TCellBasic* outer_ = nullptr;
    bool noBreak_ = false;
    int listLevel_ = 0;
    THtmlTable* table_ = nullptr;
    std::unique_ptr<TTableBlock> tableBlock_;
    std::unique_ptr<TTableAndCaptionBlock> combined_;
    std::unique_ptr<TBlock> caption_;
    bool captionOnTop_ = true;
    std::unique_ptr<TCellList> row_;
    std::unique_ptr<TCellObj> cell_;
    int rowVAlign_ = kAlignMiddle;
    int rowGroup_ = 1;
    std::vector<std::unique_ptr<TCellList>> footRows_;
    size_t rowDepth_ = 0;
    size_t groupDepth_ = SIZE_MAX;
    bool beforeFirstCell_ = true;
    std::optional<TCellManager> manager_;
};

void TTableReader::Read() {
    Start();
    try {
        while (P.Sy != TableEndSy && P.Sy != EofSy && P.Sy != CaptionEndSy) {
            switch (P.Sy) {
                case TdSy: case ThSy: Cell(); break;
                case TdEndSy: case ThEndSy:
                    FinishCell();
                    P.Next();
                    break;
                case TrSy: Row(); break;
                case TrEndSy:
                    EndRow();
                    P.Next();
                    break;
                case CaptionSy: Caption(); break;
                case ColSy: case ColgroupSy: ColumnSpecs(); break;
                case TheadSy: case TbodySy: case TfootSy: case TheadEndSy: case TbodyEndSy: case TfootEndSy:
                    RowGroup();
                    break;
                case UnknownSy: P.Next(); break;
                default:
                    if (P.Sy == TextSy && P.Token.GetString() == L" ") {
                        P.Next();
                    } else {
                        ContentBetweenCells();
                    }
            }
        }
    } catch (...) {
        Finish();  // what was read of the table stays in the document
        throw;
    }
    Finish();
    P.Next();
}

void TTableReader::Start() {
    if (P.InLink) P.DoAEnd();
    P.FinishSection();
    outer_ = P.CurrentCell;
    noBreak_ = P.NoBreak;
    listLevel_ = P.ListLevel;
    P.CurrentCell = nullptr;
    const std::wstring align = P.Top().Props[piTextAlign].AsText();
    P.PushFrame(TableSy);
    auto table = std::make_unique<THtmlTable>(P.Document, P.TopPtr(), P.Attributes);
    table->SourcePos = P.TagIndex;
    table_ = table.get();
    tableBlock_ = std::make_unique<TTableBlock>(P.Document, P.TableLevel, P.Attributes, table_, outer_,
                                                P.TopPtr());
    tableBlock_->TableJustify = align == L"center" ? 2 : align == L"right" ? 3 : 0;
    // ALIGN centres the table, or floats it to a side where its style does not float it.
    if (const TAttribute* own = P.Attributes.Find(AlignSy)) {
        if (SameText(own->Text, L"center")) tableBlock_->TableJustify = 2;
        if (SameText(own->Text, L"left")) tableBlock_->FloatKind = kAlignLeft;
        if (SameText(own->Text, L"right")) tableBlock_->FloatKind = kAlignRight;
    }
    tableBlock_->SourcePos = P.TagIndex;
    tableBlock_->BlockCell->AddSection(std::move(table), P.TagIndex);
    combined_ = std::make_unique<TTableAndCaptionBlock>(P.Document, P.Attributes, outer_, P.TopPtr());
    combined_->SourcePos = P.TagIndex;
    P.Next();
}

void TTableReader::Cell() {
    beforeFirstCell_ = false;
    if (P.InLink) P.DoAEnd();
    P.ListLevel = 0;
    if (row_) {
        FinishCell();
        P.PropStack->CutBack(rowDepth_ + 1);
    } else {
        rowVAlign_ = kAlignMiddle;
        rowDepth_ = P.PropStack->Count();
        P.PushTag(L"tr", TAttributeList());
        P.PropStack->ShareTop();
        row_ = std::make_unique<TCellList>(TAttributeList(), P.TopPtr());
    }
    const bool heading = P.Sy == ThSy;
    TProperties& frame = P.PushFrame(P.Sy);
    int vAlign = VerticalAlignment(P.Attributes, rowVAlign_);
    if (manager_) {
        const int col = manager_->FindColNum(table_->Rows.size());
        if (col >= 0 && static_cast<size_t>(col) < table_->ColSpecs.size()) {
            const TColSpec& spec = table_->ColSpecs[static_cast<size_t>(col)];
            if (!spec.Align.empty()) frame.SetValueIfUnset(piTextAlign, spec.Align);
            if (spec.VAlign != 0) vAlign = spec.VAlign;
        }
    }
    vAlign = CssVerticalAlignment(frame, *row_->Style, P.Attributes.Find(ValignSy) != nullptr, vAlign);
    P.SetAlignment(P.Attributes);
    if (frame.Props[piTextAlign].IsText(L"none")) frame.Props[piTextAlign] = heading ? L"center" : L"left";
    const bool border = table_->BorderAttribute().value_or(0) > 0;
    TColor borderColor = clNone;
    const TAttribute* color = table_->Attributes.Find(BordercolorSy);
    const bool hasColor = color && ParseColor(color->Text, false, borderColor);
    for (int side = 0; side < 4; ++side) {
        if (border) frame.SetValueIfUnset(TPropIndex(piBorderTopWidth + side), 1);
        if (hasColor) frame.SetValueIfUnset(TPropIndex(piBorderTopColor + side), borderColor);
    }
    P.PropStack->ShareTop();
    cell_ = std::make_unique<TCellObj>(P.Document, P.TopPtr(), P.Attributes, vAlign);
    P.CurrentCell = cell_->Cell.get();
    P.SetNoBreak(P.Attributes.Find(NowrapSy) && cell_->SpecWd == 0);
    P.SkipWhiteSpace();
    P.Next();
    P.DoBody(kCellTerminators);
}

void TTableReader::Row() {
    EndRow();
    rowDepth_ = P.PropStack->Count();
    P.PushFrame(TrSy);
    P.SetAlignment(P.Attributes);
    P.PropStack->ShareTop();
    row_ = std::make_unique<TCellList>(P.Attributes, P.TopPtr());
    rowVAlign_ = VerticalAlignment(P.Attributes, kAlignMiddle);
    P.Next();
}

// A second caption adds to the first one's block.
void TTableReader::Caption() {
    if (P.InLink) P.DoAEnd();
    P.SetNoBreak(false);
    FinishCell();
    if (const TAttribute* align = P.Attributes.Find(AlignSy)) captionOnTop_ = !SameText(align->Text, L"bottom");
    if (P.PushFrame(CaptionSy).CaptionBelow()) captionOnTop_ = false;
    if (!caption_) {
        caption_ = std::make_unique<TBlock>(P.Document, P.Attributes, outer_, P.TopPtr());
        caption_->SourcePos = P.TagIndex;
    }
    P.CurrentCell = caption_->BlockCell.get();
    P.Next();
    P.DoBody(kCellTerminators);
    P.FinishSection();
    P.PopTag(L"caption");
    P.CurrentCell = nullptr;
    if (P.Sy == CaptionEndSy) P.Next();
}

// Recorded only before the first cell; later ones are read and dropped.
void TTableReader::ColumnSpecs() {
    TColSpec group;
    int groupSpan = 1;
    const bool isGroup = P.Sy == ColgroupSy;
    if (isGroup) {
        ReadColAttributes(P.Attributes, group, groupSpan);
        ReadColStyle(group);
        P.SkipWhiteSpace();
        P.Next();
    }
    bool anyCol = false;
    while (P.Sy == ColSy) {
        TColSpec spec = group;
        int span = 1;
        ReadColAttributes(P.Attributes, spec, span);
        ReadColStyle(spec);
        if (beforeFirstCell_) table_->AddColSpec(span, spec);
        anyCol = true;
        P.SkipWhiteSpace();
        P.Next();
    }
    if (isGroup && !anyCol && beforeFirstCell_) table_->AddColSpec(groupSpan, group);
    if (P.Sy == ColgroupEndSy) P.Next();
    if (!table_->ColSpecs.empty() && !manager_) manager_.emplace(*table_);
}

// A CSS width of the COL or COLGROUP at hand replaces its WIDTH, as a cell's does.
void TTableReader::ReadColStyle(TColSpec& spec) {
    const int depth = P.PropStack->Count();
    const TWidthSpec css = StyleSizeSpec(P.PushFrame(P.Sy), piWidth, {}, WidthSy);
    P.PropStack->CutBack(depth);
    if (css.Kind != TWidthType::wtNone) spec.Width = css;
}

// THEAD after rows is read as body.
void TTableReader::RowGroup() {
    EndRow();
    if (groupDepth_ != SIZE_MAX) P.PropStack->CutBack(groupDepth_);
    groupDepth_ = P.PropStack->Count();
    switch (P.Sy) {
        case TheadSy:
            rowGroup_ = table_->Rows.empty() ? 0 : 1;
            if (rowGroup_ == 0) P.PushFrame(TheadSy);
            break;
        case TbodySy:
            rowGroup_ = 1;
            P.PushFrame(TbodySy);
            break;
        case TfootSy:
            rowGroup_ = 2;
            P.PushFrame(TfootSy);
            break;
        default: rowGroup_ = 1;
    }
    P.Next();
}

// Text and tags between cells are placed in front of the table.
void TTableReader::ContentBetweenCells() {
    TCellBasic* saved = P.CurrentCell;
    P.CurrentCell = outer_;
    P.DoBody(kCellTerminators);
    P.FinishSection();
    P.CurrentCell = saved;
}

void TTableReader::FinishCell() {
    if (P.CurrentCell) P.FinishSection();
    if (cell_ && row_) {
        cell_->Cell->DropLastBottomMargin();
        if (manager_) manager_->AddCell(table_->Rows.size(), *cell_);
        row_->Cells.push_back(std::move(cell_));
    }
    cell_.reset();
    P.CurrentCell = nullptr;
}

// A row whose display is none is dropped.
void TTableReader::EndRow() {
    if (P.InLink) P.DoAEnd();
    if (!row_) return;
    FinishCell();
    if (row_->Style->ReadDisplay() != pdNone) {
        row_->RowGroup = rowGroup_;
        (rowGroup_ == 2 ? footRows_ : table_->Rows).push_back(std::move(row_));
    }
    row_.reset();
    P.PropStack->CutBack(rowDepth_);
}

void TTableReader::Finish() {
    if (P.InLink) P.DoAEnd();
    FinishCell();
    EndRow();
    if (groupDepth_ != SIZE_MAX) P.PropStack->CutBack(groupDepth_);
    for (auto& row : footRows_) table_->Rows.push_back(std::move(row));
    footRows_.clear();
    P.CurrentCell = outer_;
    if (caption_) {
        combined_->CaptionOnTop = captionOnTop_;
        combined_->SetCaption(*caption_, *tableBlock_);
        tableBlock_->OwnerCell = combined_->BlockCell.get();
        caption_->OwnerCell = combined_->BlockCell.get();
        TSectionPtr first = std::move(caption_), second = std::move(tableBlock_);
        if (!captionOnTop_) std::swap(first, second);
        combined_->BlockCell->AddSection(std::move(first), P.TagIndex);
        combined_->BlockCell->AddSection(std::move(second), P.TagIndex);
        outer_->AddSection(std::move(combined_), P.TagIndex);
    } else {
        outer_->AddSection(std::move(tableBlock_), P.TagIndex);
    }
    P.PopTag(L"table");
    P.SetNoBreak(noBreak_);
    P.ListLevel = listLevel_;
    --P.TableLevel;
}

void THtmlParser::DoTable() {
    if (TableLevel >= kMaxTableLevel || !CurrentCell) {
        Next();
        return;
    }
    ++TableLevel;
    TTableReader(*this).Read();
}

}  // namespace kf
