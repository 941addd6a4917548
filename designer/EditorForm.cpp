#include "designer/EditorForm.h"

#include "designer/ComponentGrid.h"
#include "ui/ClassRegistry.h"
#include "ui/Reader.h"
#include "ui/StdClasses.h"

namespace kf {

TEditorForm::TEditorForm(SIZE minTrackSize) : TForm(nullptr), minTrackSize_(minTrackSize) {}

void TEditorForm::LoadText(std::wstring_view text) {
    RegisterStandardClasses();
    RegisterClasses({&TComponentInspector::StaticClassInfo()});
    ReadComponentText(*this, text);
}

LRESULT TEditorForm::WndProc(UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_GETMINMAXINFO && minTrackSize_.cx > 0) {
        reinterpret_cast<MINMAXINFO*>(lParam)->ptMinTrackSize = {minTrackSize_.cx, minTrackSize_.cy};
        return 0;
    }
    return TForm::WndProc(message, wParam, lParam);
}

}  // namespace kf
