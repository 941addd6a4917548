#include "engine/platform/MessageBoxSeam.h"

namespace kf {
namespace {

class TSystemMessageBox final : public IMessageBoxSeam {
public:
    int Show(HWND owner, const std::wstring& text, const std::wstring& caption, UINT style) override {
        return MessageBoxW(owner, text.c_str(), caption.c_str(), style);
    }
};

TSystemMessageBox systemMessageBox;
IMessageBoxSeam* currentSeam = &systemMessageBox;

}  // namespace

int ShowMessageBox(HWND owner, const std::wstring& text, const std::wstring& caption, UINT style) {
    return currentSeam->Show(owner, text, caption, style);
}

IMessageBoxSeam* SetMessageBoxSeam(IMessageBoxSeam* seam) {
    IMessageBoxSeam* previous = currentSeam;
    currentSeam = seam ? seam : &systemMessageBox;
    return previous == &systemMessageBox ? nullptr : previous;
}

}  // namespace kf
