#include "engine/platform/InputQuery.h"

#include <atomic>
#include <cstdint>
#include <vector>

namespace kf {

namespace {

constexpr int kEditId = 100;

// A dialog template built word by word: each item DWORD-aligned, its class
// given by the system's atom (0xFFFF and the ordinal).
class TTemplateWriter {
public:
    void Word(uint16_t word) { words_.push_back(word); }
    void DWord(uint32_t value) {
        Word(static_cast<uint16_t>(value & 0xFFFF));
        Word(static_cast<uint16_t>(value >> 16));
    }
    void Text(const std::wstring& text) {
        for (wchar_t c : text) Word(static_cast<uint16_t>(c));
        Word(0);
    }
    void Align() {
        if (words_.size() % 2) Word(0);
    }
    void Item(DWORD style, short x, short y, short cx, short cy, uint16_t id, uint16_t atom,
              const std::wstring& text) {
        Align();
        DWord(style | WS_CHILD | WS_VISIBLE);
        DWord(0);
        for (short v : {x, y, cx, cy}) Word(static_cast<uint16_t>(v));
        Word(id);
        Word(0xFFFF);
        Word(atom);
        Text(text);
        Word(0);
    }
    const DLGTEMPLATE* Get() const { return reinterpret_cast<const DLGTEMPLATE*>(words_.data()); }

private:
    std::vector<uint16_t> words_;
};

constexpr uint16_t kButtonAtom = 0x0080, kEditAtom = 0x0081, kStaticAtom = 0x0082;

struct TBoxState {
    const std::wstring* Value;
    std::wstring Answer;
};

INT_PTR CALLBACK BoxProc(HWND box, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* state = reinterpret_cast<TBoxState*>(GetWindowLongPtrW(box, DWLP_USER));
    switch (message) {
    case WM_INITDIALOG:
        SetWindowLongPtrW(box, DWLP_USER, lParam);
        state = reinterpret_cast<TBoxState*>(lParam);
        SetDlgItemTextW(box, kEditId, state->Value->c_str());
        return TRUE;
    case WM_COMMAND:
        if (LOWORD(wParam) == IDOK) {
            HWND edit = GetDlgItem(box, kEditId);
            state->Answer.assign(static_cast<size_t>(GetWindowTextLengthW(edit)) + 1, L'\0');
            state->Answer.resize(static_cast<size_t>(GetWindowTextW(edit, state->Answer.data(),
                                                                    static_cast<int>(state->Answer.size()))));
            EndDialog(box, IDOK);
            return TRUE;
        }
        if (LOWORD(wParam) == IDCANCEL) {
            EndDialog(box, IDCANCEL);
            return TRUE;
        }
        break;
    }
    return FALSE;
}

class TSystemInputBox : public IInputBox {
public:
    bool Query(const std::wstring& caption, const std::wstring& prompt, HWND owner, std::wstring& value) override {
        TTemplateWriter t;
        t.DWord(DS_MODALFRAME | DS_CENTER | DS_SETFONT | WS_POPUP | WS_CAPTION | WS_SYSMENU);
        t.DWord(0);
        t.Word(4);
        for (short v : {0, 0, 240, 76}) t.Word(static_cast<uint16_t>(v));
        t.Word(0);  // no menu
        t.Word(0);  // the dialog class
        t.Text(caption);
        t.Word(8);
        t.Text(L"MS Shell Dlg");
        t.Item(SS_LEFT | SS_NOPREFIX, 8, 8, 224, 20, 0xFFFF, kStaticAtom, prompt);
        t.Item(ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP, 8, 32, 224, 14, kEditId, kEditAtom, L"");
        t.Item(BS_DEFPUSHBUTTON | WS_TABSTOP, 128, 54, 50, 14, IDOK, kButtonAtom, L"OK");
        t.Item(BS_PUSHBUTTON | WS_TABSTOP, 182, 54, 50, 14, IDCANCEL, kButtonAtom, L"Cancel");
        TBoxState state{&value, {}};
        INT_PTR result = DialogBoxIndirectParamW(GetModuleHandleW(nullptr), t.Get(), owner, &BoxProc,
                                                 reinterpret_cast<LPARAM>(&state));
        if (result != IDOK) return false;
        value = state.Answer;
        return true;
    }
};

std::atomic<IInputBox*> boxOverride{nullptr};

}  // namespace

void SetInputBox(IInputBox* box) { boxOverride.store(box); }

bool InputQuery(const std::wstring& caption, const std::wstring& prompt, HWND owner, std::wstring& value) {
    static TSystemInputBox system;
    IInputBox* box = boxOverride.load();
    return (box ? box : &system)->Query(caption, prompt, owner, value);
}

}  // namespace kf
