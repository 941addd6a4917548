#include "ui/Clipboard.h"

#include <cstring>

#include "engine/platform/SystemError.h"

namespace kf {

namespace {

class TOpenClipboard {
public:
    explicit TOpenClipboard(HWND owner) {
        if (!OpenClipboard(owner)) RaiseLastOSError();
    }
    ~TOpenClipboard() { CloseClipboard(); }
    TOpenClipboard(const TOpenClipboard&) = delete;
    TOpenClipboard& operator=(const TOpenClipboard&) = delete;
};

// A block the clipboard takes over once SetClipboardData succeeds.
HGLOBAL TextBlock(std::wstring_view text) {
    const size_t bytes = (text.size() + 1) * sizeof(wchar_t);
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, bytes);
    if (!block) RaiseLastOSError();
    auto* data = static_cast<wchar_t*>(GlobalLock(block));
    if (!data) {
        GlobalFree(block);
        RaiseLastOSError();
    }
    std::memcpy(data, text.data(), text.size() * sizeof(wchar_t));
    data[text.size()] = L'\0';
    GlobalUnlock(block);
    return block;
}

}  // namespace

void SetClipboardText(HWND owner, std::wstring_view text) {
    HGLOBAL block = TextBlock(text);
    try {
        TOpenClipboard open(owner);
        EmptyClipboard();
        if (!SetClipboardData(CF_UNICODETEXT, block)) RaiseLastOSError();
    } catch (...) {
        GlobalFree(block);
        throw;
    }
}

}  // namespace kf
