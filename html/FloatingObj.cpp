// The style of an inline object's element applied to its box: alignment,
// float, the space around it, and the size it is given.
#include "html/BoxValues.h"
#include "html/DocumentTree.h"
#include "html/StyleProperties.h"

namespace kf {

namespace {

// Percentages of an inline object's box values are of this many pixels,
// so a percentage comes back as twice its number.
constexpr int kPercentBase = 200;

// A CSS width or height: "auto" is not given, a percentage is kept as its
// number; Value is the length converted with kPercentBase.
void UseSize(const TPropValue& written, int value, int& spec, bool& percent) {
    if (value == UnsetValue) return;
    percent = value != AutoValue && written.IsText() && written.Text().find(L'%') != std::wstring::npos;
    spec = value == AutoValue ? -1 : percent ? value * 100 / kPercentBase : value;
}

void UseMargin(int value, int& space) {
    if (value != UnsetValue && value != AutoValue) space = value;
}

}  // namespace

void TFloatingObj::SetAlt(const std::wstring& text) {
    Alt = text;
    while (!Alt.empty() && (Alt.back() == L'\r' || Alt.back() == L'\n')) Alt.pop_back();
}

void TFloatingObj::ApplyStyle(const TProperties& style) {
    TAlignKind align;
    if (style.ReadVerticalAlign(align) && align >= ATop && align <= ABottom) VertAlign = align;
    if (style.ReadFloat(align) && (align == ALeft || align == ARight)) {
        FloatAlign = align;
        VertAlign = kAlignNone;
        if (HSpaceR == 0) HSpaceL = HSpaceR = kFloatSpace;
    }
    if (Title.empty()) Title = style.ElemTitle;
    TVMarginArray vm;
    style.CopyBoxValues(vm, true);
    TMarginArray m;
    ConvertInlineBoxValues(vm, kPercentBase, style.EmSize, style.ExSize, m);
    UseMargin(m[piMarginLeft], HSpaceL);
    UseMargin(m[piMarginRight], HSpaceR);
    UseMargin(m[piMarginTop], VSpaceT);
    UseMargin(m[piMarginBottom], VSpaceB);
    UseSize(vm[piWidth], m[piWidth], SpecWidth, PercentWidth);
    UseSize(vm[piHeight], m[piHeight], SpecHeight, PercentHeight);
    // A border from the style replaces the object's own.
    if (style.AnyBorderStyle()) NoBorder = true, BorderWidth = 0;
}

}  // namespace kf
