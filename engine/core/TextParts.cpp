#include "engine/core/TextParts.h"

namespace kf {

void TJoinedText::Add(std::span<const TTextPart> parts) {
    for (const TTextPart& part : parts)
        for (wchar_t c : part.Text()) Add(c, part.Own());
}

void TJoinedText::Add(wchar_t c, bool own) {
    Text.push_back(c);
    Own.push_back(own);
}

TJoinedText JoinedText(std::span<const TTextPart> parts) {
    TJoinedText joined;
    joined.Add(parts);
    return joined;
}

}  // namespace kf
