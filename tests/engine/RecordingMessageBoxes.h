#pragma once
// A message-box seam for tests: keeps every box asked for and answers each
// with Answer. The test installs it (SetMessageBoxSeam) and puts the old one
// back.
#include "engine/platform/MessageBoxSeam.h"

#include <windows.h>

#include <string>
#include <vector>

namespace kf::test {

class TRecordingMessageBoxes : public IMessageBoxSeam {
public:
    struct TBox {
        HWND Owner;
        std::wstring Text, Caption;
        UINT Style;
    };
    int Show(HWND owner, const std::wstring& text, const std::wstring& caption, UINT style) override {
        Shown.push_back({owner, text, caption, style});
        return Answer;
    }
    std::vector<std::wstring> Captions() const {
        std::vector<std::wstring> captions;
        for (const TBox& box : Shown) captions.push_back(box.Caption);
        return captions;
    }
    int Answer = IDOK;
    std::vector<TBox> Shown;
};

}  // namespace kf::test
