#include "ui/SmallFormFrame.h"

namespace kf {

std::wstring SmallFormFrameText(const TSmallFormFrame& frame) {
    std::wstring text = L"object " + std::wstring(frame.Name) + L": " + std::wstring(frame.Class) +
                        L"\n  BorderIcons = [biSystemMenu]\n  BorderStyle = bsDialog\n  Caption = '" +
                        std::wstring(frame.Caption) + L"'\n  ClientHeight = " + std::to_wstring(frame.ClientHeight) +
                        L"\n  ClientWidth = " + std::to_wstring(frame.ClientWidth) + L"\n";
    if (!frame.Color.empty()) text += L"  Color = " + std::wstring(frame.Color) + L"\n";
    return text + L"  Font.Height = -11\n  Font.Name = 'Tahoma'\n  Position = " + std::wstring(frame.Position) + L"\n";
}

}  // namespace kf
