#include "html/HtmlPropStack.h"

#include <algorithm>

#include "html/StyleList.h"

namespace kf {
namespace {

constexpr size_t kSharedEntries = 8;

// As browsers' parsers do past their deepest nesting, an element opened
// this deep stands beside the innermost open one instead of inside it: a
// page of elements never closed keeps a stack of bounded size, which an
// end tag searches for its element and a descendant selector for its
// ancestors.
constexpr int kMaxOpenElements = 512;
constexpr int kMaxRenewed = 16;

bool SameStyleAttribute(const TProperties* a, const TProperties* b) {
    return a == b || (a && b && a->Props == b->Props && a->IsSet == b->IsSet);
}

// Everything a reader of the values sees; the serial number only tells
// elements apart for inline boxes, which the shared kinds never open.
bool SameValues(const TProperties& a, const TProperties& b) {
    return a.QuirksLayout == b.QuirksLayout && a.FontBG == b.FontBG &&
           a.ElemCharSet == b.ElemCharSet && a.ElemCodePage == b.ElemCodePage && a.EmSize == b.EmSize &&
           a.ExSize == b.ExSize && a.IsSet == b.IsSet && a.ElemTag == b.ElemTag && a.ElemClasses == b.ElemClasses &&
           a.ElemID == b.ElemID && a.ElemPseudo == b.ElemPseudo && a.ElemTitle == b.ElemTitle &&
           a.DefaultFontName == b.DefaultFontName && SameStyleAttribute(a.ElemStyle.get(), b.ElemStyle.get()) &&
           a.Props == b.Props;
}

}  // namespace

THtmlPropStack::THtmlPropStack(const TStyleList& styles, bool quirksLayout)
    : styles_(styles), quirksLayout_(quirksLayout) {
    auto root = MakeProperties(this, quirksLayout);
    if (styles.DefaultProps) root->CopyDefaultsFrom(*styles.DefaultProps);
    Add(std::move(root));
}

TPropsPtr THtmlPropStack::PushTag(const TElementIdentity& element, std::shared_ptr<const TProperties> styleProps) {
    if (Count() >= kMaxOpenElements) Close(Count() - 1);
    auto props = MakeProperties(this, quirksLayout_);
    props->InheritFrom(element.Tag, Top());
    Add(props);
    props->ApplyStyles(styles_, element, std::move(styleProps), Count() - 1);
    if (styles_.BeforeClearFound && !props->IsSet[piClear]) TakeClearOfBefore(element, *props);
    return props;
}

TPropsPtr THtmlPropStack::ChildOfTop(const TElementIdentity& element) {
    auto child = MakeProperties(this, quirksLayout_);
    child->InheritFrom(element.Tag, Top());
    Add(child);
    child->ApplyStyles(styles_, element, nullptr, Count() - 1);
    Delete(Count() - 1);
    return child;
}

// Content generated before an element that clears floats puts everything of
// the element below them; the element clears in its place.
void THtmlPropStack::TakeClearOfBefore(const TElementIdentity& element, TProperties& props) {
    TElementIdentity before = element;
    before.Pseudo = L"before";
    if (const TPropsPtr generated = ChildOfTop(before); generated->IsSet[piClear])
        props.Props[piClear] = generated->Props[piClear];
}

void THtmlPropStack::ShareTop() {
    const TPropsPtr& top = GetPropPtr(Count() - 1);
    if (Count() < 2 || top->HasLinkFonts || top->LinkFonts) return;
    for (auto it = shared_.rbegin(); it != shared_.rend(); ++it) {
        if (*it == top || !SameValues(**it, *top)) continue;
        TPropsPtr earlier = *it;
        Delete(Count() - 1);
        earlier->PropStack = this;  // its place on the stack was left when it was popped
        Add(std::move(earlier));
        return;
    }
    if (shared_.size() == kSharedEntries) shared_.erase(shared_.begin());
    shared_.push_back(top);
}

void THtmlPropStack::Close(int index) {
    if (OnBorderedElementClosed && GetProp(index).AnyVisibleBorder()) OnBorderedElementClosed(GetProp(index));
    Delete(index);
}

void THtmlPropStack::PopTop() {
    if (Count() >= 2) Delete(Count() - 1);
}

void THtmlPropStack::CutBack(int depth) {
    while (Count() > std::max(depth, 1)) PopTop();
}

void THtmlPropStack::PopTag(std::wstring_view tag) {
    int found = Count() - 1;
    while (found >= 1 && GetProp(found).ElemTag != tag) --found;
    if (found < 1) return;
    Close(found);
    // What the closed element gave the ones above it goes with it. They take
    // new entries: the sections made under the old ones keep what they had.
    // Only the nearest are renewed, as browsers reopen only a few of the
    // elements a misnested end tag passes: the ones further up keep their
    // values, and an end tag renews a bounded number of entries.
    const int last = std::min(Count(), found + kMaxRenewed);
    for (int i = found; i < last; ++i) {
        TPropsPtr renewed = GetProp(i).Clone();
        Delete(i);
        Insert(i, renewed);
        renewed->Reinherit(GetProp(i - 1), styles_, i);
    }
}

}  // namespace kf
