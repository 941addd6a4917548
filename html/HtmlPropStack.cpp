#include "html/HtmlPropStack.h"

#include "html/StyleList.h"

namespace kf {

THtmlPropStack::THtmlPropStack(const TStyleList& styles, bool quirksLayout)
    : styles_(styles), quirksLayout_(quirksLayout) {
    auto root = std::make_shared<TProperties>(this, quirksLayout);
    if (styles.DefaultProps) root->CopyDefaultsFrom(*styles.DefaultProps);
    Add(std::move(root));
}

TPropStack::TPropsPtr THtmlPropStack::PushTag(const TElementIdentity& element, const TProperties* styleProps) {
    auto props = std::make_shared<TProperties>(this, quirksLayout_);
    props->InheritFrom(element.Tag, Top());
    Add(props);
    props->ApplyStyles(styles_, element, styleProps, Count() - 1);
    return props;
}

void THtmlPropStack::PopTop() {
    if (Count() >= 2) Delete(Count() - 1);
}

void THtmlPropStack::PopTag(std::wstring_view tag) {
    int found = Count() - 1;
    while (found >= 1 && GetProp(found).ElemTag != tag) --found;
    if (found < 1) return;
    if (OnBorderedElementClosed && GetProp(found).AnyVisibleBorder()) OnBorderedElementClosed(GetProp(found));
    Delete(found);
    // What the closed element gave the ones above it goes with it.
    for (int i = found; i < Count(); ++i) GetProp(i).Reinherit(GetProp(i - 1), styles_, i);
}

}  // namespace kf
