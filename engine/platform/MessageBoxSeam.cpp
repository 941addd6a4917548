#include "engine/platform/MessageBoxSeam.h"

#include "engine/core/SecretValues.h"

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
    // A box shows what the trace shows: an error's text may carry a secret
    // the run knows (a password in a path or in a command's arguments).
    const TSecretValues& secrets = SecretValues();
    return currentSeam->Show(owner, secrets.Masked(text), secrets.Masked(caption), style);
}

IMessageBoxSeam* SetMessageBoxSeam(IMessageBoxSeam* seam) {
    IMessageBoxSeam* previous = currentSeam;
    currentSeam = seam ? seam : &systemMessageBox;
    return previous == &systemMessageBox ? nullptr : previous;
}

}  // namespace kf
