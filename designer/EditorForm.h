#pragma once
// The property editors' forms: each is read from a form text of its own,
// with its handlers published by its class; the sizeable ones keep a
// smallest size when the user drags their frame.
#include <string_view>

#include "ui/Form.h"

namespace kf {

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
