#pragma once
// The texts a recorded page draws on the paper, in order: not the fills, nor
// what is painted out of sight to lay a table out.
#include <windows.h>

#include <string>
#include <vector>

namespace kf::test {

struct TPaperText {
    int Y;
    std::wstring Text;
};

inline int CALLBACK CollectPaperText(HDC, HANDLETABLE*, const ENHMETARECORD* record, int, LPARAM data) {
    if (record->iType != EMR_EXTTEXTOUTW) return 1;
    const auto* out = reinterpret_cast<const EMREXTTEXTOUTW*>(record);
    if (out->emrtext.nChars == 0 || out->emrtext.ptlReference.x > 794) return 1;
    const auto* chars = reinterpret_cast<const wchar_t*>(reinterpret_cast<const BYTE*>(record) + out->emrtext.offString);
    reinterpret_cast<std::vector<TPaperText>*>(data)->push_back(
        {static_cast<int>(out->emrtext.ptlReference.y), std::wstring(chars, out->emrtext.nChars)});
    return 1;
}

inline std::vector<TPaperText> PaperTexts(HENHMETAFILE page) {
    std::vector<TPaperText> texts;
    EnumEnhMetaFile(nullptr, page, &CollectPaperText, &texts, nullptr);
    return texts;
}

// The page's texts trimmed and separated by spaces.
inline std::wstring PageText(HENHMETAFILE page) {
    std::wstring text;
    for (TPaperText& piece : PaperTexts(page)) {
        while (!piece.Text.empty() && piece.Text.back() == L' ') piece.Text.pop_back();
        text += (text.empty() ? L"" : L" ") + piece.Text;
    }
    return text;
}

}  // namespace kf::test
