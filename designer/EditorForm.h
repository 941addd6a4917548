#pragma once
// The property editors' forms: each is read from a form text of its own,
// with its handlers published by its class; the sizeable ones keep a
// smallest size when the user drags their frame.
#include <span>
#include <string>
#include <string_view>

#include "ui/Form.h"
#include "ui/FormButtonText.h"

namespace kf {

// What sets one item editor's form apart. The frame is otherwise the same
// on each: the items' list on the left, a splitter, the inspector beside
// it, and along the bottom a bar with the editing buttons on its left and
// the closing ones on its right.
struct TItemEditorFrame {
    std::wstring_view Name;  // the form is frm<Name>, of the class Tfrm<Name>
    std::wstring_view Caption;
    int ClientWidth;
    bool HandlesShow = false;  // FormShow runs when the form shows
    std::wstring_view List;    // the list's name and class ("lsbItems: TListBox")
    int ListWidth;
    std::wstring_view ListProperties;  // the list's own lines, after its place
    // The inspector's part; empty: the component inspector filling the rest.
    std::wstring_view Inspector = {};
    // The editing buttons; none: Add, Delete, Up and Down.
    std::span<const TFormButton> Buttons = {};
    bool CloseOnly = false;  // a Close button instead of OK and Cancel
};

// The whole form text of an item editor.
std::wstring ItemEditorText(const TItemEditorFrame& frame);

class TEditorForm : public TForm {
public:
    explicit TEditorForm(SIZE minTrackSize = {});

    template <typename T>
    T& Part(const wchar_t* name) const {
        return dynamic_cast<T&>(*FindComponent(name));
    }

protected:
    // Reads the form's text; the standard classes and the component
    // inspector may be named in it. Called by the form class's own
    // constructor, once its handlers can be found.
    void LoadText(std::wstring_view text);
    LRESULT WndProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    SIZE minTrackSize_;
};

}  // namespace kf
