#include "html/DocumentTree.h"

#include <algorithm>

#include "html/ImageObj.h"
#include "html/PanelObj.h"
#include "html/SectionText.h"
#include "html/StyleValues.h"

namespace kf {

void TCellBasic::AddSection(TSectionPtr section, int sourcePos) {
    if (!section) return;
    if (auto* text = dynamic_cast<TSection*>(section.get())) {
        if (!text->Finished) text->Finish(sourcePos);
        const bool plain = !dynamic_cast<TPreFormated*>(text);
        if (plain && text->Chars.empty() && text->ClearAttr.empty() && !text->KeepEmpty) return;
        if (Document && !text->Chars.empty() && text->SectionNumber == 0) text->SectionNumber = ++Document->TextSectionCount;
    }
    section->Document = Document;
    sections_.insert(FloatsOfText(section.get()), std::move(section));
}

// A text section goes before the floated blocks it holds, which the parser
// added as their elements ended: its lines lay them out.
std::vector<TSectionPtr>::iterator TCellBasic::FloatsOfText(const TSectionBase* section) {
    auto* text = dynamic_cast<const TSection*>(section);
    if (!text) return sections_.end();
    for (const auto& image : text->Images) {
        auto* floated = dynamic_cast<const TFloatedBlockObj*>(image.get());
        if (!floated) continue;
        const auto at = std::find_if(sections_.rbegin(), sections_.rend(),
                                     [&](const TSectionPtr& s) { return s.get() == &floated->Block; });
        return at == sections_.rend() ? sections_.end() : std::prev(at.base());
    }
    return sections_.end();
}

bool TCellBasic::DropLastBottomMargin() {
    for (auto it = sections_.rbegin(); it != sections_.rend(); ++it) {
        auto* block = dynamic_cast<TBlock*>(it->get());
        // An absolutely or fixed positioned block stands outside the flow:
        // its margin meets no container's.
        const int position = block && block->Style ? block->Style->ReadPosition() : posStatic;
        if (!block || position == posAbsolute || position == posFixed) continue;
        if (auto* item = dynamic_cast<TBlockLI*>(block)) return item->BlockCell->DropLastBottomMargin();
        // The parser asks before the style's margin is read into the block.
        const bool styleAuto = block->MarginBottom == TBlock::UnsetMargin && block->Style &&
                               block->Style->Props[piMarginBottom].IsOrdinal(AutoParagraphValue);
        if (!block->BottomAutoMargin && !styleAuto) return false;
        block->BottomAutoMargin = false;
        block->MarginBottom = 0;
        return true;
    }
    return false;
}

TSectionPtr TCellBasic::Remove(const TSectionBase* section) {
    auto it = std::ranges::find_if(sections_, [&](const TSectionPtr& s) { return s.get() == section; });
    if (it == sections_.end()) return nullptr;
    TSectionPtr removed = std::move(*it);
    sections_.erase(it);
    return removed;
}

TSection::TSection(ThtDocument* document, TPropsPtr style, std::shared_ptr<TUrlTarget> link)
    : TSectionBase(document, style) {
    Fonts.push_back({0, std::move(style)});
    if (link) Links.push_back({0, std::move(link)});
}

void TSection::AppendChars(std::wstring_view chars, std::span<const int> positions) {
    if (chars.empty()) return;
    if (SourcePos < 0) SourcePos = positions.front();
    Chars += chars;
    Positions.Append(positions);
}

void TSection::AppendChar(wchar_t ch, int sourcePos) {
    if (SourcePos < 0) SourcePos = sourcePos;
    Chars += ch;
    Positions.Append(sourcePos);
}

// A change at the same character replaces the one before it; a change to
// the values in force is none.
void TSection::ChangeFont(TPropsPtr style) {
    const int at = static_cast<int>(Chars.size());
    if (!Fonts.empty() && Fonts.back().Style == style) return;
    if (!Fonts.empty() && Fonts.back().Index == at) {
        Fonts.back().Style = std::move(style);
        return;
    }
    Fonts.push_back({at, std::move(style)});
}

void TSection::SetLinkState(std::shared_ptr<TUrlTarget> target) {
    const int at = static_cast<int>(Chars.size());
    if (!Links.empty() && Links.back().Index == at) {
        Links.back().Target = std::move(target);
        return;
    }
    if (Links.empty() && !target) return;
    Links.push_back({at, std::move(target)});
}

void TSection::MarkBreakOpportunity() {
    if (!Chars.empty()) BreakOpportunities.push_back(static_cast<int>(Chars.size()) - 1);
}

void TSection::AddImage(Symbol kind, const TAttributeList& attributes, TPropsPtr style, int sourcePos) {
    if (kind == Symbol::ImgSy)
        Images.push_back(std::make_unique<TImageObj>(Document, attributes, std::move(style), sourcePos));
    else
        Images.push_back(std::make_unique<TPanelObj>(*Document, false, attributes, std::move(style), sourcePos));
    AppendChar(kImageMarker, sourcePos);
}

void TSection::AddPanel(std::unique_ptr<TPanelObj> panel) {
    const int sourcePos = panel->SourcePos;
    Images.push_back(std::move(panel));
    AppendChar(kImageMarker, sourcePos);
}

void TSection::AddFloatedBlock(Symbol kind, TBlock& block, int floatAlign) {
    block.InText = true;
    Images.push_back(std::make_unique<TFloatedBlockObj>(kind, block, floatAlign, block.SourcePos));
    AppendChar(kImageMarker, block.SourcePos);
}

TFloatedBlockObj::TFloatedBlockObj(Symbol kind, TBlock& block, int floatAlign, int sourcePos)
    : TFloatingObj(kind, {}, block.Style, sourcePos), Block(block) {
    FloatAlign = floatAlign;
}

TFormControlObj& TSection::AddFormControl(Symbol kind, const TAttributeList& attributes, TPropsPtr style,
                                          int sourcePos, ThtmlForm& form) {
    const TNewFormControls made = CreateFormControls(kind, *Document, form, attributes, style);
    // A control without a box still joins its form and is submitted.
    if (style->ReadDisplay() == pdNone) return *made.Main;
    for (TFormControlObj* control : made.Shown) {
        Controls.push_back(control);
        AppendChar(kFormControlMarker, sourcePos);
    }
    if (auto* input = dynamic_cast<TImageFormControlObj*>(made.Main)) {
        AddImage(Symbol::ImgSy, attributes, std::move(style), sourcePos);
        input->ImageObj = static_cast<TImageObj*>(Images.back().get());
        input->ImageObj->FormControl = input;
    }
    return *made.Main;
}

void TSection::Finish(int endSource) {
    Finished = true;
    EndSource = endSource;
}

TBlock::TBlock(ThtDocument* document, TAttributeList attributes, TCellBasic* ownerCell, TPropsPtr style)
    : TSectionBase(document, std::move(style)), Attributes(std::move(attributes)), OwnerCell(ownerCell),
      BlockCell(std::make_unique<TCellBasic>(document, this)) {}

TFieldsetBlock::TFieldsetBlock(ThtDocument* document, TAttributeList attributes, TCellBasic* ownerCell,
                               TPropsPtr style)
    : TBlock(document, std::move(attributes), ownerCell, std::move(style)),
      LegendCell(std::make_unique<TCellBasic>(document, this)) {}

TCellObj::TCellObj(ThtDocument* document, TPropsPtr style, TAttributeList attributes, int vAlign)
    : Attributes(std::move(attributes)), Style(std::move(style)), VAlign(vAlign),
      Cell(std::make_unique<TCellBasic>(document, nullptr)) {
    for (const TAttribute& attribute : Attributes.Items()) {
        if (attribute.Sym == Symbol::ColspanSy) ColSpan = std::clamp(attribute.IntValue, 1, kMaxSpan);
        if (attribute.Sym == Symbol::RowspanSy) RowSpan = std::clamp(attribute.IntValue, 1, kMaxSpan);
        if (attribute.Sym == Symbol::WidthSy && ConvertWidthSpec(attribute.IntValue, attribute.Text).Kind ==
                                                    TWidthType::wtAbsolute)
            SpecWd = attribute.IntValue;
    }
    if (const TAttribute* href = Attributes.Find(Symbol::HrefSy)) {
        const TAttribute* target = Attributes.Find(Symbol::TargetSy);
        Link = std::make_shared<TUrlTarget>();
        Link->Assign(href->Text, target ? target->Text : L"", -1, Attributes);
    }
    Title = Attributes.TitleText();
}

void THtmlTable::AddColSpec(int span, TColSpec spec) {
    ColSpecs.insert(ColSpecs.end(), static_cast<size_t>(std::clamp(span, 1, kMaxSpan)), spec);
}

void THtmlStyleList::SetHoverRulesFound(bool value) { document_.LinksActive = value; }

void ThtDocument::LoadStyleDefaults() {
    Styles.QuirksLayout = UseQuirks;
    Styles.LoadDefaults(StyleSettings);
    SetFontConversion(StyleSettings.FontSize);
}

void ThtDocument::RegisterInline(int sourcePos, const TProperties& props, bool start) {
    if (!start) {
        auto open = std::find_if(InlineList.rbegin(), InlineList.rend(),
                                 [&](const InlineRec& rec) { return rec.ID == props.SerialNo; });
        if (open != InlineList.rend()) open->EndBDoc = sourcePos;
        return;
    }
    InlineRec& rec = InlineList.emplace_back();
    rec.ID = props.SerialNo;
    rec.StartBDoc = sourcePos;
    rec.MargArray = InlineBoxStyle(props);
}

void ThtDocument::AddChPosObject(std::wstring_view name, int position) {
    IDNameList.AddOwned(name, std::make_unique<TChPosObj>(position));
}

}  // namespace kf
