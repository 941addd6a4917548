// Text as the style shows it: text-transform changes the characters,
// small capitals show lower-case letters as smaller capitals. Each
// character keeps its source position, so carets and copies still map to
// the document.
#include <windows.h>

#include "engine/core/Text.h"
#include "html/ReadHTML.h"

namespace kf {
namespace {

bool IsWordChar(wchar_t ch) { return IsCharAlphaNumericW(ch) != 0; }

// Case mapping one character at a time keeps one character per position.
// Empty for no transform.
std::wstring TransformedText(const std::wstring& text, int transform, bool atWordStart) {
    switch (transform) {
        case kTransformUpper: return UpperCase(text);
        case kTransformLower: return LowerCase(text);
        case kTransformCapitalize: {
            std::wstring result = text;
            for (wchar_t& ch : result) {
                if (atWordStart && IsWordChar(ch)) ch = UpperCase(std::wstring_view(&ch, 1))[0];
                atWordStart = !IsWordChar(ch);
            }
            return result;
        }
        default: return {};
    }
}

// Spaces and digits have no small form: they leave the font as it is.
bool KeepsSmallCapsFont(wchar_t ch) { return ch == L' ' || (ch >= L'0' && ch <= L'9'); }

}  // namespace

void THtmlParser::AppendText(const TokenObj& token) {
    if (token.Count() == 0) return;
    const TProperties& style = Top();
    const bool atWordStart = Section->Chars.empty() || !IsWordChar(Section->Chars.back());
    // Copied only when transformed: a long text's copies cost more than its layout.
    const std::wstring transformed = TransformedText(token.GetString(), style.ReadTextTransform(), atWordStart);
    const std::wstring& text = transformed.empty() ? token.GetString() : transformed;
    if (style.ReadFontVariant() != L"small-caps") {
        Section->AppendChars(std::wstring_view(text).substr(0, token.Positions().size()), token.Positions());
        return;
    }
    // The smaller font is a SMALL element's inside the current one; made once
    // for the token, it stays with the runs that use it.
    const TPropsPtr normal = TopPtr();
    TPropsPtr small;
    bool inSmall = false;
    const std::wstring upper = UpperCase(text);
    for (int i = 0; i < token.Count(); ++i) {
        const wchar_t ch = text[i];
        const bool lower = IsCharLowerW(ch) != 0;
        if (!KeepsSmallCapsFont(ch) && lower != inSmall) {
            if (lower && !small) small = PropStack->ChildOfTop({L"small", L"", L"", L"", L""});
            Section->ChangeFont(lower ? small : normal);
            inSmall = lower;
        }
        Section->AppendChar(upper[i], token.Positions()[i]);
    }
    if (inSmall) Section->ChangeFont(normal);
}

}  // namespace kf
